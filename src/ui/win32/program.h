#pragma once
// The program on Win32: app::Program, assembled as everywhere, drawn with
// native windows under an application window of its own. The program entry
// builds one on the real services; tests build one on temporary folders.
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "ui/win32/application_window.h"
#include "ui/win32/dpi_scale.h"
#include "ui/win32/form_window.h"
#include "ui/win32/tray_icon_window.h"
#include "ui/win32/win32_toolkit.h"

namespace wallturn::ui {

class Win32Program final : private app::ProgramWindows {
public:
    // Creates both windows and runs start-up (app::Program). The windows
    // are drawn at `scale`: the system's dpi, or another a test draws them at.
    Win32Program(Win32Toolkit& toolkit, std::string title, const app::ProgramServices& services,
                 DpiScale scale = DpiScale::System());
    ~Win32Program() override;
    Win32Program(const Win32Program&) = delete;
    Win32Program& operator=(const Win32Program&) = delete;

    void Show() { program_.Show(); }
    void BringBack() { program_.BringBack(); }
    void StayHidden() { program_.StayHidden(); }
    // The program's end run at once (app::Program::EndSession), and the tray
    // icon removed.
    void EndSession();

    controls::TApplication& Application() { return program_.Application(); }
    app::TWallturnOptions& Options() { return program_.Options(); }
    app::TAboutBox& About() { return program_.About(); }
    Win32ApplicationWindow& ApplicationWindow() { return *applicationWindow_; }
    Win32FormWindow& OptionsWindow() { return *optionsWindow_; }
    Win32FormWindow& AboutWindow() { return *aboutWindow_; }
    Win32TrayIconWindow& TrayIcon() { return *trayIcon_; }
    app::TPreferences& Preferences() { return program_.Preferences(); }
    Win32FormWindow& PreferencesWindow() { return *preferencesWindow_; }

private:
    void ApplicationCreated(controls::TApplication& application) override;
    void OptionsWindowCreated(app::TWallturnOptions& options) override;
    void AboutWindowCreated(app::TAboutBox& about) override;
    void AboutWindowDestroying(app::TAboutBox& about) override;
    void PreferencesWindowCreated(app::TPreferences& preferences) override;
    void PreferencesWindowDestroying(app::TPreferences& preferences) override;
    void OptionsWindowDestroying(app::TWallturnOptions& options) override;
    void ApplicationDestroying(controls::TApplication& application) override;

    Win32Toolkit& toolkit_;
    const DpiScale scale_;
    controls::TApplication* application_ = nullptr;
    // Made and dropped by program_ as it makes and drops what they draw, so
    // declared before it.
    std::unique_ptr<Win32ApplicationWindow> applicationWindow_;
    std::unique_ptr<Win32FormWindow> optionsWindow_;
    std::unique_ptr<Win32TrayIconWindow> trayIcon_;
    std::vector<controls::Signal<>::Connection> optionsRequests_;
    controls::Signal<app::Request>::Connection requests_;
    std::unique_ptr<Win32FormWindow> aboutWindow_;
    std::unique_ptr<Win32FormWindow> preferencesWindow_;
    app::Program program_;
};

// Runs the thread's message loop until the program is told to end; returns
// the exit code.
int RunMessageLoop();

} // namespace wallturn::ui
