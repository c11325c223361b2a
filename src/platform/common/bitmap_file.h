#pragma once
// The file a desktop is handed where it cannot be trusted to read the
// user's own picture as the preview shows it: the reader's pixels as a
// plain 24-bit bitmap, which every desktop Wallturn reaches reads alike
// (GdkPixbuf, Qt and the Windows system among them), written whole before
// it takes the place of the one there before.
#include <filesystem>

#include "picture/picture.h"

namespace wallturn::platform {

// Writes `pixels` (at least 1 x 1) to a scratch file beside `path`, then
// renames it over `path` in one step, so that a reader finds either the old
// file or the whole new one. Throws std::runtime_error naming `path` and
// why where it cannot; the file there before is then left as it was, and
// no scratch file is left behind.
void WriteBitmapFile(const picture::Pixels& pixels, const std::filesystem::path& path);

} // namespace wallturn::platform
