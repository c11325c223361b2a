#pragma once
// The picture of an image control and its load-from-file operation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/background_work.h"
#include "controls/picture_decoder.h"
#include "controls/signal.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

class TPicture {
public:
    // `pathDelimiters` are the characters that end a directory part ("/" on
    // Linux, "\\:" on Windows); a "." before one of them starts no extension.
    TPicture(PictureDecoder& decoder, std::string pathDelimiters);
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // Loads the picture file at `path`, judged and read by the picture reader
    // (the same verdict as before every desktop change). Only the extensions
    // of the kinds shown (SetShownKinds; "bmp" alone, in any case, until
    // told) name a picture here; the icons and metafiles other loaders know
    // are never previewed, so they count as unknown too.
    // Failures:
    //   unknown extension      EInvalidGraphic "Unknown picture file extension (.<ext>)"
    //   cannot be opened, or   EFOpenError     "Cannot open file <path>"
    //   not a regular file
    //   1 to 13 bytes          EReadError      "Stream read error"
    //   not a usable bitmap    EInvalidGraphic "Bitmap image is not valid"
    // A file of 0 bytes empties the picture without error. Only a successful
    // load replaces the picture; after a failure it keeps what it had.
    void LoadFromFile(const std::string& path);

    // The kinds of picture file the loads after this read; bitmaps until told.
    void SetShownKinds(picture::Kinds kinds) { shownKinds_ = kinds; }

    bool Empty() const { return !graphic_; }
    // The decoded picture, null when empty.
    const ToolkitPicture* Graphic() const { return graphic_.get(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Asked at each load for the size to read the picture at; unset, or
    // returning nothing, keeps the file's own size.
    std::function<std::optional<PictureSize>()> TargetSize;
    // Asked at each load before TargetSize, with the file's own size: the
    // part of the picture to read and the size it is scaled to first;
    // unset, or returning nothing, leaves the size to TargetSize.
    std::function<std::optional<picture::Request>(PictureSize own)> PartToRead;

    // From here on the pixels are read on a thread of their own, so that no
    // picture, however large, holds up the window. LoadFromFile still
    // judges the file and its headers at once (an empty file empties the
    // picture then), so every failure above comes from it but one: a file that turns out broken in its pixels (cut short
    // or unreadable since it was judged). It returns before the pixels are
    // read; once they are, `place` is called on the GUI thread (through
    // `toolkit`) with the step that puts the picture in place, which throws
    // EInvalidGraphic "Bitmap image is not valid" for that file (or
    // std::bad_alloc) and then keeps the old picture. A later load
    // supersedes a reading under way: that reading is stopped and nothing
    // of it is shown, as when this picture goes first. `toolkit` must
    // outlive this picture.
    void ReadInBackground(Toolkit& toolkit, std::function<void(const std::function<void()>& place)> place);
    // Whether a reading in the background is under way: its picture neither
    // in place yet nor superseded.
    bool Reading() const { return background_ && background_->Pending(); }
    // Stops a reading under way; nothing of it is shown.
    void StopReading();

    // Raised after every change of the picture.
    Signal<> Changed;

private:
    void Assign(std::unique_ptr<ToolkitPicture> graphic);
    // The picture read, or the failure of a file broken in its pixels.
    void Place(picture::Reading reading);
    picture::Request RequestFor(picture::Size own) const;

    PictureDecoder& decoder_;
    std::string delimiters_;
    picture::Kinds shownKinds_ = picture::BitmapsOnly;
    std::unique_ptr<ToolkitPicture> graphic_;
    std::function<void(const std::function<void()>&)> place_;
    // Last, so that it goes first: the thread stops before anything it
    // could hand back to is gone.
    std::unique_ptr<BackgroundWork> background_;
};

} // namespace wallturn::controls
