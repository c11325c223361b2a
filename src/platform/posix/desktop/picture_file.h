#pragma once
// The file the wallpaper call names, judged by the one picture reader before
// any desktop is told to show it: a desktop gets only what the preview would
// show.
#include <optional>
#include <string>

#include "picture/picture.h"
#include "platform/posix/desktop/backend.h"

namespace wallturn::platform::desktop {

struct CheckedPicture {
    // The path as an absolute one (relative paths are taken from the current
    // directory) when the file there is a picture.
    std::optional<Picture> picture;
    // Otherwise what is wrong, naming the file: "/pictures/sea.bmp: the
    // file is empty".
    std::string refusal;
};

// Reads the file through; nothing is kept of its pixels. Only the kinds
// `shown` are pictures.
CheckedPicture CheckPicture(const std::string& path, picture::Kinds shown);

} // namespace wallturn::platform::desktop
