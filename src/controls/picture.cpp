#include "controls/picture.h"

#include <utility>

#include "core/errors.h"

namespace wallturn::controls {

TPicture::TPicture(PictureDecoder& decoder, std::string pathDelimiters)
    : decoder_(decoder), delimiters_(std::move(pathDelimiters))
{
}

picture::Request TPicture::RequestFor(picture::Size own) const
{
    const std::optional<PictureSize> target = TargetSize ? TargetSize() : std::nullopt;
    if (target && target->width > 0 && target->height > 0)
        return picture::WholeAt({target->width, target->height});
    return picture::WholeAt(own);
}

void TPicture::LoadFromFile(const std::string& path)
{
    picture::Reading reading =
        picture::Read(path, delimiters_, [this](picture::Size own) { return std::optional(RequestFor(own)); });
    switch (reading.verdict) {
    case picture::Verdict::Picture: break;
    case picture::Verdict::Empty: Assign(nullptr); return;
    case picture::Verdict::UnknownExtension:
        throw core::EInvalidGraphic("Unknown picture file extension (." + reading.extension + ")");
    case picture::Verdict::CannotOpen: throw core::EFOpenError("Cannot open file " + path);
    case picture::Verdict::TooShort: throw core::EReadError("Stream read error");
    case picture::Verdict::NotAPicture: throw core::EInvalidGraphic("Bitmap image is not valid");
    }
    Assign(decoder_.FromPixels(std::move(reading.pixels)));
}

void TPicture::Assign(std::unique_ptr<ToolkitPicture> graphic)
{
    graphic_ = std::move(graphic);
    if (Changed)
        Changed();
}

} // namespace wallturn::controls
