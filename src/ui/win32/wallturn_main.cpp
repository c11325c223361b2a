// The program entry on Windows: the system's services, the program's
// windows, and the message loop. The program takes the options of
// app::ReadCommandLine.
#include <windows.h>

#include <commctrl.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "controls/application.h"
#include "platform/log_in_start.h"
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

// A program with windows only has no console of its own. Its lines go to
// the standard output or error it was given (a redirection, a shell under
// Wine), else to the console of the command prompt it was started from;
// started from neither, there is nobody to tell, and the exit code alone
// says it.
void Tell(DWORD which, const std::string& text)
{
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        handle = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return;
    }
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::vector<std::string> Arguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i)
        arguments.emplace_back(__argv[i] != nullptr ? __argv[i] : "");
    return arguments;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const app::Invocation invocation = app::ReadCommandLine(Arguments());
    switch (invocation.action) {
    case app::Invocation::Action::PrintHelp:
        Tell(STD_OUTPUT_HANDLE, app::HelpText());
        return 0;
    case app::Invocation::Action::PrintVersion:
        Tell(STD_OUTPUT_HANDLE, app::VersionText());
        return 0;
    case app::Invocation::Action::Refuse:
        Tell(STD_ERROR_HANDLE, app::RefusedLine(invocation.error) + "\n");
        return app::ExitUsage;
    case app::Invocation::Action::Send:
        switch (ui::Win32SingleInstance::Send(ui::Win32ApplicationWindow::WindowClass, invocation.request)) {
        case ui::Win32SingleInstance::Sent::Taken: return 0;
        case ui::Win32SingleInstance::Sent::NotRunning:
            Tell(STD_ERROR_HANDLE, app::NotRunningLine() + "\n");
            return app::ExitNotRunning;
        case ui::Win32SingleInstance::Sent::Unreachable:
            Tell(STD_ERROR_HANDLE, "wallturn: the running Wallturn did not take the request\n");
            return app::ExitNotRunning;
        }
        return app::ExitNotRunning;
    case app::Invocation::Action::Start:
    case app::Invocation::Action::StartHidden:
        break;
    }
    const bool hidden = invocation.action == app::Invocation::Action::StartHidden;

    // The manifest asks for version 6 of the common controls, which draw the
    // system's own control windows; they must be loaded before the first one.
    InitCommonControls();

    // The spin box takes the decimal separator of the user's locale.
    std::setlocale(LC_ALL, "");

    ui::Win32SingleInstance instance(ui::Win32SingleInstance::ProgramMutexName,
                                     ui::Win32ApplicationWindow::WindowClass);
    if (instance.Claim(5000, !hidden) == ui::Win32SingleInstance::Role::Second) return 0;

    const std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    const std::unique_ptr<platform::WallpaperSetter> wallpaper = platform::CreateWallpaperSetter();
    const std::unique_ptr<platform::Clock> clock = platform::CreateClock();
    const std::unique_ptr<platform::LogInStart> logInStart = platform::CreateLogInStart();
    ui::Win32PictureDecoder pictures;
    ui::Win32Toolkit toolkit;

    const std::string_view delimiters = platform::PathDelimiters();
    int exitCode = 0;
    {
        ui::Win32Program program(toolkit, controls::ApplicationTitle(ExecutablePath(), std::string(delimiters)),
                                 app::ProgramServices{*profiles, *directories, *wallpaper, *clock, pictures,
                                                      delimiters, logInStart.get()});
        if (hidden)
            program.StayHidden();
        else
            program.Show();
        exitCode = ui::RunMessageLoop();
    }
    return exitCode;
}
