// The program entry on Windows: the system's services, the program's
// windows, and the message loop. The program takes no arguments.
#include <windows.h>

#include <commctrl.h>

#include <clocale>
#include <memory>
#include <string>

#include "controls/application.h"
#include "platform/platform.h"
#include "ui/win32/program.h"
#include "ui/win32/single_instance.h"
#include "ui/win32/win32_picture_decoder.h"
#include "ui/win32/win32_toolkit.h"

using namespace wallturn;

namespace {

std::string ExecutablePath()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "wallturn.exe";
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The manifest asks for version 6 of the common controls, which draw the
    // system's own control windows; they must be loaded before the first one.
    InitCommonControls();

    // The spin box takes the decimal separator of the user's locale.
    std::setlocale(LC_ALL, "");

    ui::Win32SingleInstance instance(ui::Win32SingleInstance::ProgramMutexName,
                                     ui::Win32ApplicationWindow::WindowClass);
    if (instance.Claim() == ui::Win32SingleInstance::Role::Second) return 0;

    const std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    const std::unique_ptr<platform::WallpaperSetter> wallpaper = platform::CreateWallpaperSetter();
    const std::unique_ptr<platform::Clock> clock = platform::CreateClock();
    ui::Win32PictureDecoder pictures;
    ui::Win32Toolkit toolkit;

    const std::string_view delimiters = platform::PathDelimiters();
    int exitCode = 0;
    {
        ui::Win32Program program(toolkit, controls::ApplicationTitle(ExecutablePath(), std::string(delimiters)),
                                 app::ProgramServices{*profiles, *directories, *wallpaper, *clock, pictures,
                                                      delimiters});
        program.Show();
        exitCode = ui::RunMessageLoop();
    }
    return exitCode;
}
