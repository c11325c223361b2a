#pragma once
// The file the wallpaper call names, judged by the one picture reader before
// any desktop is told to show it: a desktop gets only what the preview would
// show.
#include <optional>
#include <string>

#include "platform/posix/desktop/backend.h"

namespace wallturn::platform::desktop {

// The path as an absolute one (relative paths are taken from the current
// directory) when the file there is a picture; nothing for an empty path and
// for every file the preview refuses, for whatever reason.
std::optional<Picture> LoadPicture(const std::string& path);

} // namespace wallturn::platform::desktop
