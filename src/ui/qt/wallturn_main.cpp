// The program entry: the real services, the program's windows on Qt, and the
// event loop. The program takes the options of app::ReadCommandLine and no
// others, not even Qt's own.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/command_line.h"
#include "controls/application.h"
#include "platform/log_in_start.h"
#include "platform/platform.h"
#include "platform/posix/desktop/session_bus_check.h"
#include "ui/qt/display_check.h"
#include "ui/qt/font_warm_up.h"
#include "ui/qt/program.h"
#include "ui/qt/qt_picture_decoder.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/single_instance.h"

using namespace wallturn;

int main(int argc, char* argv[])
{
    const app::Invocation invocation = app::ReadCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (invocation.action) {
    case app::Invocation::Action::PrintHelp:
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    case app::Invocation::Action::PrintVersion:
        std::fputs(app::VersionText().c_str(), stdout);
        return 0;
    case app::Invocation::Action::Refuse:
        std::fprintf(stderr, "%s\n", app::RefusedLine(invocation.error).c_str());
        return app::ExitUsage;
    case app::Invocation::Action::Send:
        // Needs neither a display nor the session bus.
        return ui::SingleInstance::Send(ui::SingleInstance::DefaultSocketPath(), invocation.request)
                == ui::SingleInstance::Sent::Taken
            ? 0
            : app::ExitNotRunning;
    case app::Invocation::Action::Start:
    case app::Invocation::Action::StartHidden:
        break;
    }
    const bool hidden = invocation.action == app::Invocation::Action::StartHidden;

    // First, while no other thread runs: it may set the environment.
    const std::string sessionBus = platform::desktop::CheckSessionBusAtStart();
    // Under way while the display is connected and the program is built.
    const ui::FontconfigWarmUp fontconfig;
    // The windows are laid out in pixels and are not scaled.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Qt reads none of the arguments, not even its own (-style, -platform...).
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : const_cast<char*>("wallturn"), nullptr};
    ui::DisplayCheck display;
    QApplication qt(qtArgc, qtArgv);
    if (!display.CanDraw()) {
        // Qt lets go of fontconfig's configuration with the application
        // object: not while the warm-up may still be loading one.
        fontconfig.Wait();
        return 1;
    }
    const ui::FontDatabaseWarmUp fontDatabase(fontconfig);
    ui::PrepareApplication();

    ui::SingleInstance instance(ui::SingleInstance::DefaultSocketPath());
    switch (instance.Claim(hidden ? app::Request::Hello : app::Request::Show)) {
    case ui::SingleInstance::Role::Second:
        return 0;
    case ui::SingleInstance::Role::Unreachable:
        return 1; // a second instance would rotate beside the first
    case ui::SingleInstance::Role::First:
    case ui::SingleInstance::Role::Alone:
        break;
    }

    const std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    const std::unique_ptr<platform::WallpaperSetter> wallpaper = platform::CreateWallpaperSetter();
    const std::unique_ptr<platform::Clock> clock = platform::CreateClock();
    const std::unique_ptr<platform::LogInStart> logInStart = platform::CreateLogInStart();
    ui::QtPictureDecoder pictures;
    ui::QtToolkit toolkit;

    const std::string executable = qtArgv[0];
    const std::string_view delimiters = platform::PathDelimiters();
    ui::QtProgram program(toolkit, controls::ApplicationTitle(executable, std::string(delimiters)),
                          app::ProgramServices{*profiles, *directories, *wallpaper, *clock, pictures, delimiters,
                                               logInStart.get()},
                          // The bus the desktops are reached on, if it answered.
                          sessionBus);
    instance.ShowRequested = [&program] { program.BringBack(); };
    instance.Requested = [&program](app::Request request) { program.Perform(request); };

    if (hidden)
        program.StayHidden();
    else
        program.Show();
    QApplication::exec();
    return 0;
}
