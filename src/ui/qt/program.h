#pragma once
// The program's windows put together on Qt, in the order of start-up: the
// options window (its loading starts the timer and shows the tray icon), its
// creation handler, then the About window. The program entry builds one on
// the real services; the tests build one on temporary folders.
#include <functional>
#include <memory>
#include <string>

#include "app/about_box.h"
#include "app/options_window.h"
#include "controls/application.h"
#include "controls/picture_decoder.h"
#include "platform/clock.h"
#include "platform/directory_service.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"
#include "ui/qt/application_binding.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/tray_icon_view.h"

namespace wallturn::ui {

// Application-wide settings of the program, once the QApplication exists:
// the one style the fixed layout was drawn for, the program icon, and no end
// of the program when its last window is hidden (OK and Cancel hide it).
void PrepareApplication();

struct ProgramServices {
    platform::ProfileService& profiles;
    platform::DirectoryService& directories;
    platform::WallpaperSetter& wallpaper;
    platform::Clock& clock;
    controls::PictureDecoder& pictures;
    std::string_view pathDelimiters;
    // Where the tray icon meets the panels that show StatusNotifierItems:
    // the session bus's address, empty for none (then only an XEmbed tray
    // can hold the icon).
    std::string sessionBusAddress = {};
};

class QtProgram {
public:
    // Creates both windows and runs start-up. A failure of start-up is shown
    // in the default error box here, before any window is visible.
    // The boxes and the open dialog belong to the options window while it
    // is shown.
    QtProgram(QtToolkit& toolkit, std::string title, const ProgramServices& services);
    ~QtProgram();
    QtProgram(const QtProgram&) = delete;
    QtProgram& operator=(const QtProgram&) = delete;

    // Shows the options window, as the message loop does when it starts.
    void Show();
    // A later start of the program asks for the window: shown if hidden,
    // brought to the front.
    void BringBack();

    controls::TApplication& Application() { return application_; }
    app::TWallturnOptions& Options() { return options_; }
    app::TAboutBox& About() { return *about_; }
    QtFormWindow& OptionsWindow() { return optionsWindow_; }
    // Built the first time it is needed: asked for here, or by its form as it
    // is first shown. Nobody sees it before, and start-up need not build it.
    QtFormWindow& AboutWindow();
    QtTrayIconView& TrayIcon() { return trayIcon_; }

private:
    void BuildAboutWindowFor(std::function<void()> controls::TForm::*hook);

    QtToolkit& toolkit_;
    controls::TApplication application_;
    QtApplicationBinding binding_;
    app::TWallturnOptions options_;
    QtFormWindow optionsWindow_;
    QtTrayIconView trayIcon_;
    // Created after the options window's start-up, destroyed before it.
    std::unique_ptr<app::TAboutBox> about_;
    std::unique_ptr<QtFormWindow> aboutWindow_; // null until needed
};

} // namespace wallturn::ui
