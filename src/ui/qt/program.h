#pragma once
// The program on Qt: app::Program, assembled as everywhere, drawn with Qt's
// windows. The program entry builds one on the real services; the tests
// build one on temporary folders.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "ui/qt/application_binding.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/tray_icon_view.h"

namespace wallturn::ui {

// Application-wide settings of the program, once the QApplication exists:
// the one style the fixed layout was drawn for, the menu bar in the window,
// the program icon, and no end of the program when its last window is
// hidden (OK and Cancel hide it).
void PrepareApplication();

class QtProgram final : private app::ProgramWindows {
public:
    // Creates both windows and runs start-up (app::Program). The boxes and
    // the open dialog belong to the options window while it is shown.
    // `sessionBusAddress` is where the tray icon meets the panels that show
    // StatusNotifierItems, a bus that answered at start; empty for none
    // (then only an XEmbed tray can hold the icon).
    QtProgram(QtToolkit& toolkit, std::string title, const app::ProgramServices& services,
              std::string sessionBusAddress = {});
    ~QtProgram() override;
    QtProgram(const QtProgram&) = delete;
    QtProgram& operator=(const QtProgram&) = delete;

    void Show() { program_.Show(); }
    void BringBack() { program_.BringBack(); }
    void StayHidden() { program_.StayHidden(); }
    void Perform(app::Request request) { program_.Perform(request); }

    controls::TApplication& Application() { return program_.Application(); }
    app::TWallturnOptions& Options() { return program_.Options(); }
    app::TAboutBox& About() { return program_.About(); }
    QtFormWindow& OptionsWindow() { return *optionsWindow_; }
    // Built the first time it is needed: asked for here, or by its form as it
    // is first shown. Nobody sees it before, and start-up need not build it.
    QtFormWindow& AboutWindow();
    QtTrayIconView& TrayIcon() { return *trayIcon_; }
    app::TPreferences& Preferences() { return program_.Preferences(); }
    QtFormWindow& PreferencesWindow() { return *preferencesWindow_; }

private:
    void ApplicationCreated(controls::TApplication& application) override;
    void OptionsWindowCreated(app::TWallturnOptions& options) override;
    void AboutWindowCreated(app::TAboutBox& about) override;
    void AboutWindowDestroying(app::TAboutBox& about) override;
    void PreferencesWindowCreated(app::TPreferences& preferences) override;
    void PreferencesWindowDestroying(app::TPreferences& preferences) override;
    void OptionsWindowDestroying(app::TWallturnOptions& options) override;
    void ApplicationDestroying(controls::TApplication& application) override;
    void BuildAboutWindowFor(controls::Signal<> controls::TForm::*request);

    QtToolkit& toolkit_;
    std::string sessionBusAddress_;
    // Made and dropped by program_ as it makes and drops what they draw, so
    // declared before it.
    controls::TApplication* application_ = nullptr;
    std::unique_ptr<QtApplicationBinding> binding_;
    std::unique_ptr<QtFormWindow> optionsWindow_;
    std::unique_ptr<QtTrayIconView> trayIcon_;
    app::TAboutBox* about_ = nullptr;
    std::unique_ptr<QtFormWindow> aboutWindow_; // null until needed
    std::vector<controls::Signal<>::Connection> aboutWanted_; // until it is built
    std::unique_ptr<QtFormWindow> preferencesWindow_;
    app::Program program_;
};

} // namespace wallturn::ui
