/*
 * Loads a picture file in two stages: LoadFromFile opens and judges it at once, then Finish reads
 * the pixels, has the decoder turn them into a graphic and hands that to Assign. Finish runs
 * directly, or through ReadLater for pictures above the pixel limit. Failures throw before Assign,
 * so the old graphic stays.
 */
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
    // A target with a side of zero or less, such as 0 by 50, falls back to the file's own size.
    if (target && target->width > 0 && target->height > 0)
        return picture::WholeAt({target->width, target->height});
    return picture::WholeAt(own);
}

void TPicture::LoadFromFile(const std::string& path)
{
    // Every load overtakes a reading still pending, whatever comes of it.
    const unsigned load = ++loads_;
    picture::PictureFile file = picture::PictureFile::Open(path, delimiters_);
    switch (file.Judged()) {
    case picture::Verdict::Picture: break;
    case picture::Verdict::Empty: Assign(nullptr); return;
    case picture::Verdict::UnknownExtension:
        throw core::EInvalidGraphic("Unknown picture file extension (." + file.Extension() + ")");
    case picture::Verdict::CannotOpen: throw core::EFOpenError("Cannot open file " + path);
    case picture::Verdict::TooShort: throw core::EReadError("Stream read error");
    case picture::Verdict::NotAPicture: throw core::EInvalidGraphic("Bitmap image is not valid");
    }
    const picture::Size own = file.OwnSize();
    // Widened before multiplying: 50000 by 50000 is 2.5 billion, too much for a signed 32-bit
    // product.
    if (!ReadLater || static_cast<std::int64_t>(own.width) * own.height <= ReadLaterAbovePixels) {
        Finish(file);
        return;
    }
    // Shared because std::function needs a callable it can copy.
    auto pending = std::make_shared<picture::PictureFile>(std::move(file));
    ReadLater([this, pending, load, alive = std::weak_ptr<int>(alive_)] {
        // The alive test comes first, since loads_ may be read only while this object exists. With
        // loads 1 and 2 both pending, loads_ is 2 and reading 1 returns.
        if (alive.expired() || load != loads_) return;
        Finish(*pending);
    });
}

void TPicture::Finish(picture::PictureFile& file)
{
    picture::Reading reading =
        file.Read([this](picture::Size own) { return std::optional(RequestFor(own)); });
    if (reading.verdict != picture::Verdict::Picture) throw core::EInvalidGraphic("Bitmap image is not valid");
    Assign(decoder_.FromPixels(std::move(reading.pixels)));
}

void TPicture::Assign(std::unique_ptr<ToolkitPicture> graphic)
{
    // Stored before the signal, so slots already see the new graphic.
    graphic_ = std::move(graphic);
    Changed();
}

} // namespace wallturn::controls
