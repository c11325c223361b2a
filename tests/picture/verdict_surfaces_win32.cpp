#include "picture/verdict_surfaces.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "platform/platform.h"
#include "ui/win32/win32_picture_decoder.h"

namespace wallturn::test {

controls::PictureDecoder& ToolkitPictures()
{
    static ui::Win32PictureDecoder decoder;
    return decoder;
}

const char* Delimiters() { return "\\:"; }

namespace {

std::string CurrentWallpaper()
{
    char path[MAX_PATH + 1] = {};
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof path, path, 0);
    return path;
}

} // namespace

// The system's own wallpaper, as the program changes it: taken when the
// system names the file as its wallpaper afterwards.
bool DesktopTakes(const std::string& path)
{
    const std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    const std::unique_ptr<platform::WallpaperSetter> setter = platform::CreateWallpaperSetter();
    // From a known other wallpaper, so that a refusal is seen as one.
    const std::string before = WALLTURN_SHARED_DIR "/testdata/bmpsuite/g/rgb24.bmp";
    // Each change waited for: one asked for while another waits replaces it.
    setter->SetDesktopWallpaper(path == before ? WALLTURN_SHARED_DIR "/testdata/bmpsuite/g/pal8.bmp" : before,
                                platform::Placement::Centred);
    if (!setter->WaitUntilIdle(std::chrono::seconds(20))) return false;
    setter->SetDesktopWallpaper(path, platform::Placement::Centred);
    if (!setter->WaitUntilIdle(std::chrono::seconds(20))) return false;
    return CurrentWallpaper() == path;
}

} // namespace wallturn::test
