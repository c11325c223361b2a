#pragma once
// The system call that makes a bitmap the desktop wallpaper. It receives the
// path alone; the tiling has already been written to "WIN.INI" by the caller,
// where the implementation reads it. Its outcome is not reported.
#include <string>

namespace wallturn::platform {

class WallpaperSetter {
public:
    virtual ~WallpaperSetter() = default;
    virtual void SetDesktopWallpaper(const std::string& path) = 0;
};

} // namespace wallturn::platform
