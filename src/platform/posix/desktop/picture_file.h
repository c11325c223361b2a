#pragma once
// Loading the file the wallpaper call names, to make sure it holds a picture
// before any desktop is told to show it.
#include <optional>
#include <string>

#include "platform/posix/desktop/backend.h"

namespace wallturn::platform::desktop {

// Files larger than this are not taken for pictures.
inline constexpr std::size_t MaxPictureFileSize = 256u << 20;

// The picture in `path` (relative paths are taken from the current
// directory), or nothing for an empty path, a missing or unreadable file, a
// directory or other non-regular file, and content no decoder accepts.
std::optional<Picture> LoadPicture(const std::string& path);

} // namespace wallturn::platform::desktop
