// One wallpaper change through the program's desktop call, as a process of
// its own, for bench_x11_root to time beside feh:
//   x11_root_apply SETTINGS_DIR TILE(0|1) PICTURE
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: x11_root_apply SETTINGS_DIR TILE PICTURE\n");
        return 2;
    }
    wallturn::platform::posix::PosixProfileService profiles(argv[1]);
    profiles.WriteString("WIN.INI", "Desktop", "TileWallpaper", argv[2]);
    const std::unique_ptr<wallturn::platform::WallpaperSetter> setter =
        wallturn::platform::CreateWallpaperSetter(profiles);
    setter->SetDesktopWallpaper(argv[3]);
    return 0;
}
