#pragma once
// The program's windows put together on Win32, in the order of start-up:
// the application window, the options window (its loading starts the timer
// and shows the tray icon), its creation handler, then the About window.
// The program entry builds one on the real services; tests build one on
// temporary folders.
#include <memory>
#include <string>
#include <string_view>

#include "app/about_box.h"
#include "app/options_window.h"
#include "controls/application.h"
#include "controls/picture_decoder.h"
#include "platform/clock.h"
#include "platform/directory_service.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"
#include "ui/win32/application_window.h"
#include "ui/win32/form_window.h"
#include "ui/win32/tray_icon_window.h"
#include "ui/win32/win32_toolkit.h"

namespace wallturn::ui {

struct Win32ProgramServices {
    platform::ProfileService& profiles;
    platform::DirectoryService& directories;
    platform::WallpaperSetter& wallpaper;
    platform::Clock& clock;
    controls::PictureDecoder& pictures;
    std::string_view pathDelimiters;
};

class Win32Program {
public:
    // Creates both windows and runs start-up. A failure of start-up is shown
    // in the default error box here, before any form's window is visible.
    Win32Program(Win32Toolkit& toolkit, std::string title, const Win32ProgramServices& services);
    ~Win32Program();
    Win32Program(const Win32Program&) = delete;
    Win32Program& operator=(const Win32Program&) = delete;

    // Shows the options window, as the message loop does when it starts.
    void Show();
    // Brings the options window back, restored and in front, as a click on
    // the tray icon does; what a second start of the program asks for.
    void BringBack();
    // The clean-up of the program's end, run at once: the windows hidden,
    // the About window destroyed, the options window's destruction handler
    // run, the timer stopped and the tray icon removed. For the end of the
    // session, when the process may not live to leave its message loop.
    void EndSession();

    controls::TApplication& Application() { return application_; }
    app::TWallturnOptions& Options() { return options_; }
    app::TAboutBox& About() { return *about_; }
    Win32ApplicationWindow& ApplicationWindow() { return applicationWindow_; }
    Win32FormWindow& OptionsWindow() { return optionsWindow_; }
    Win32FormWindow& AboutWindow() { return *aboutWindow_; }
    Win32TrayIconWindow& TrayIcon() { return trayIcon_; }

private:
    void DestroyAboutWindow();

    controls::TApplication application_;
    Win32ApplicationWindow applicationWindow_;
    app::TWallturnOptions options_;
    Win32FormWindow optionsWindow_;
    Win32TrayIconWindow trayIcon_;
    // Created after the options window's start-up, destroyed before it.
    std::unique_ptr<app::TAboutBox> about_;
    std::unique_ptr<Win32FormWindow> aboutWindow_;
};

// Runs the thread's message loop until the program is told to end; returns
// the exit code.
int RunMessageLoop();

} // namespace wallturn::ui
