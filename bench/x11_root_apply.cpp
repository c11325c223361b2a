// One wallpaper change through the program's desktop call, as a process of
// its own, for bench_x11_root to time beside feh:
//   x11_root_apply SETTINGS_DIR PLACEMENT PICTURE
// PLACEMENT is the tiling as "WIN.INI" holds it (1 tiled, 0 centred) or one
// of stretch, fit, fill and span (written as not tiled).
// The call returns at once and makes the change on a thread of its own, as
// it does for the program's window; this process ends once that change is
// done (as the program, which runs on, would have it done), so that the
// process's life holds the whole change. Exit status 1 when the change is
// not done within 10 s.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "platform/posix/desktop/desktop_wallpaper_setter.h"
#include "platform/posix/profile_service_posix.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: x11_root_apply SETTINGS_DIR PLACEMENT PICTURE\n");
        return 2;
    }
    using wallturn::platform::Placement;
    const std::map<std::string, Placement> placements{{"1", Placement::Tiled},       {"0", Placement::Centred},
                                                      {"stretch", Placement::Stretched}, {"fit", Placement::Fit},
                                                      {"fill", Placement::Fill},     {"span", Placement::Span}};
    const auto placement = placements.find(argv[2]);
    if (placement == placements.end()) {
        std::fprintf(stderr, "x11_root_apply: no placement %s\n", argv[2]);
        return 2;
    }
    wallturn::platform::posix::PosixProfileService profiles(argv[1]);
    profiles.WriteString("WIN.INI", "Desktop", "TileWallpaper", placement->second == Placement::Tiled ? "1" : "0");
    // Written as the program's change writes it; the call is told the placement.
    wallturn::platform::desktop::DesktopWallpaperSetter setter;
    setter.SetDesktopWallpaper(argv[3], placement->second);
    if (!setter.WaitUntilIdle(std::chrono::seconds(10))) {
        std::fprintf(stderr, "x11_root_apply: the change was not done within 10 s\n");
        return 1;
    }
    return 0;
}
