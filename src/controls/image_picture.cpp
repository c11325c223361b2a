/*
 * Loads a picture file in steps: judge the file, settle the size to read, read the pixels, then
 * decode and swap in the result. Without ReadInBackground this all happens inside LoadFromFile.
 * With it, the pixels are read on another thread and the last step comes back through the place_
 * callback.
 */
#include "controls/image_picture.h"

#include <exception>
#include <utility>

#include "core/errors.h"

namespace wallturn::controls {

TPicture::TPicture(PictureDecoder& decoder, std::string pathDelimiters)
    : decoder_(decoder), delimiters_(std::move(pathDelimiters))
{
}

void TPicture::ReadInBackground(Toolkit& toolkit, std::function<void(const std::function<void()>& place)> place)
{
    place_ = std::move(place);
    background_ = std::make_unique<BackgroundWork>(toolkit);
}

void TPicture::StopReading()
{
    if (background_) background_->Cancel();
}

// PartToRead wins over TargetSize, and the file's own size is the fallback. A target of 320 by 200
// reads the whole picture at that size, while one of 0 by 200 is passed over.
picture::Request TPicture::RequestFor(picture::Size own) const
{
    if (PartToRead) {
        if (std::optional<picture::Request> part = PartToRead({own.width, own.height})) return *part;
    }
    const std::optional<PictureSize> target = TargetSize ? TargetSize() : std::nullopt;
    if (target && target->width > 0 && target->height > 0)
        return picture::WholeAt({target->width, target->height});
    return picture::WholeAt(own);
}

void TPicture::LoadFromFile(const std::string& path)
{
    // Every load supersedes a reading under way, whatever comes of it.
    StopReading();
    picture::PictureFile file = picture::PictureFile::Open(path, delimiters_, shownKinds_);
    switch (file.Judged()) {
    case picture::Verdict::Picture: break;
    case picture::Verdict::Empty: Assign(nullptr); return;
    case picture::Verdict::UnknownExtension:
        throw core::EInvalidGraphic("Unknown picture file extension (." + file.Extension() + ")");
    case picture::Verdict::CannotOpen: throw core::EFOpenError("Cannot open file " + path);
    case picture::Verdict::TooShort: throw core::EReadError("Stream read error");
    case picture::Verdict::NotAPicture: throw core::EInvalidGraphic("Bitmap image is not valid");
    }
    // The size is the control's, so it is asked here, on the GUI thread.
    const picture::Sizing sizing = [request = RequestFor(file.OwnSize())](picture::Size) {
        // The size passed in is ignored: the request was worked out above and is carried by value,
        // so the reading thread never calls the hooks.
        return std::optional(request);
    };
    if (!background_) {
        Place(file.Read(sizing));
        return;
    }
    // Held by pointer: the work is a copyable function, the file is not.
    auto opened = std::make_shared<picture::PictureFile>(std::move(file));
    background_->Start([this, opened, sizing](const BackgroundWork::StopToken& stop) -> std::function<void()> {
        // The reading is all this thread does; the rest waits for the GUI thread.
        auto reading = std::make_shared<picture::Reading>();
        std::exception_ptr failure;
        try {
            *reading = opened->Read(sizing, [&stop] { return stop.Stopped(); });
        } catch (...) {
            // An exception must not leave the thread's work, so it is carried along and thrown
            // again inside the placing step.
            failure = std::current_exception();
        }
        return [this, reading, failure] {
            // The step refers to reading and failure in the enclosing function object, so `place`
            // must run it before returning and not keep it for later.
            place_([this, &reading, &failure] {
                if (failure) std::rethrow_exception(failure);
                Place(std::move(*reading));
            });
        };
    });
}

void TPicture::Place(picture::Reading reading)
{
    // Checked again because the pixels can prove broken after the headers passed. Throwing before
    // Assign keeps the old picture.
    if (reading.verdict != picture::Verdict::Picture) throw core::EInvalidGraphic("Bitmap image is not valid");
    Assign(decoder_.FromPixels(std::move(reading.pixels)));
}

// Null empties the picture. Changed comes after the swap, so listeners already see the new size.
void TPicture::Assign(std::unique_ptr<ToolkitPicture> graphic)
{
    graphic_ = std::move(graphic);
    Changed();
}

} // namespace wallturn::controls
