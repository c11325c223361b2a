#pragma once
// The file a desktop is handed where it cannot be trusted to read the
// user's own picture as the preview shows it: the reader's pixels as a
// plain 24-bit bitmap, which every desktop Wallturn reaches reads alike
// (GdkPixbuf, Qt and the Windows system among them), written whole before
// it takes the place of the one there before.
#include <filesystem>
#include <optional>

#include "picture/picture.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::platform {

// The size the bitmap is written at, for a picture of `own` size shown with
// `placement` on a screen of `screen` (the largest monitor, or for Span all
// monitors' bounding box; nothing when unknown): as large as the desktop
// shows it, never larger than the picture itself.
picture::Request WrittenRequest(picture::Size own, Placement placement, std::optional<picture::Size> screen);

// WriteBitmapFile under the one of two names in `folder` that was not
// written last, which it gives back: a desktop that keeps what it loaded by
// name then sees a new name at each change, and the folder holds two
// bitmaps at most. A write that fails leaves both as they were, and the
// next write goes to the same name again, never over the one shown.
std::filesystem::path WriteTakingTurns(const picture::Pixels& pixels, const std::filesystem::path& folder);

// Writes `pixels` (at least 1 x 1) to a scratch file beside `path`, then
// renames it over `path` in one step, so that a reader finds either the old
// file or the whole new one. Throws std::runtime_error naming `path` and
// why where it cannot; the file there before is then left as it was, and
// no scratch file is left behind.
void WriteBitmapFile(const picture::Pixels& pixels, const std::filesystem::path& path);

} // namespace wallturn::platform
