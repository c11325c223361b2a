#include <windows.h>

#include <memory>
#include <vector>

#include "picture/picture.h"
#include "platform/platform.h"

namespace wallturn::platform {

namespace {
class SystemWallpaperSetter final : public WallpaperSetter {
public:
    void SetDesktopWallpaper(const std::string& path) override
    {
        // The system is handed only a file the preview would show, read
        // through by the same reader; anything else leaves the desktop as
        // it was, as the system itself does with a file it cannot read.
        if (picture::Read(path, PathDelimiters(), nullptr).verdict != picture::Verdict::Picture) return;
        // The block holds the whole path, however long: a fixed block would
        // hand the system a cut path, naming some other file. The system
        // reads the tiling itself from the desktop keys the caller has just
        // written, and is not asked to write them again (no
        // SPIF_UPDATEINIFILE). Its result is not looked at.
        std::vector<char> block(path.begin(), path.end());
        block.push_back('\0');
        SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, block.data(), SPIF_SENDCHANGE);
    }
};
} // namespace

std::unique_ptr<WallpaperSetter> CreateWallpaperSetter(ProfileService&)
{
    return std::make_unique<SystemWallpaperSetter>();
}

} // namespace wallturn::platform
