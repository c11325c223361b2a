#pragma once
// The picture of an image control and its load-from-file operation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/picture_decoder.h"
#include "controls/signal.h"

namespace wallturn::controls {

class TPicture {
public:
    // `pathDelimiters` are the characters that end a directory part ("/" on
    // Linux, "\\:" on Windows); a "." before one of them starts no extension.
    TPicture(PictureDecoder& decoder, std::string pathDelimiters);
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Loads the bitmap file at `path`, judged and read by the picture reader
    // (the same verdict as before every desktop change). Only the extension
    // "bmp" (in any case) is a picture kind here; the icons and metafiles
    // other loaders know are never previewed, so they count as unknown too.
    // Failures:
    //   unknown extension      EInvalidGraphic "Unknown picture file extension (.<ext>)"
    //   cannot be opened, or   EFOpenError     "Cannot open file <path>"
    //   not a regular file
    //   1 to 13 bytes          EReadError      "Stream read error"
    //   not a usable bitmap    EInvalidGraphic "Bitmap image is not valid"
    // A file of 0 bytes empties the picture without error. Only a successful
    // load replaces the picture; after a failure it keeps what it had.
    void LoadFromFile(const std::string& path);

    bool Empty() const { return !graphic_; }
    // The decoded picture, null when empty.
    const ToolkitPicture* Graphic() const { return graphic_.get(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Asked at each load for the size to read the picture at; unset, or
    // returning nothing, keeps the file's own size.
    std::function<std::optional<PictureSize>()> TargetSize;
    // Where the pixels of a large picture are read. Unset, at once. Set,
    // it is handed the reading to run later, once (after the window in
    // front of the user has been drawn), so that a large picture does not
    // hold up what is on screen: the file and its headers are judged at
    // once all the same, so every failure above but a file that turns out
    // broken in its pixels comes from LoadFromFile itself. The reading
    // throws EInvalidGraphic "Bitmap image is not valid" for that one; a
    // reading overtaken by a later load, or outlived by this picture, does
    // nothing.
    std::function<void(std::function<void()> read)> ReadLater;
    // Pictures of more pixels than this are read later when ReadLater is set.
    static constexpr std::int64_t ReadLaterAbovePixels = 4'000'000;
    // Raised after every change of the picture.
    Signal<> Changed;

private:
    void Assign(std::unique_ptr<ToolkitPicture> graphic);
    void Finish(picture::PictureFile& file);
    picture::Request RequestFor(picture::Size own) const;

    PictureDecoder& decoder_;
    std::string delimiters_;
    std::unique_ptr<ToolkitPicture> graphic_;
    // Which load a later reading belongs to, and whether this picture
    // still exists when it runs.
    unsigned loads_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace wallturn::controls
