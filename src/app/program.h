#pragma once
// The program put together, once, for both front ends and the tests, in the
// order of start-up: the application object, the options window (loading
// it starts the timer and adds the tray icon), the rotation's start-up, then
// the About and Preferences windows, created hidden. A front end passes in its toolkit and
// the windows that draw the forms; its message loop then shows the options
// window (Show).
#include <memory>
#include <string>
#include <string_view>

#include "app/about_box.h"
#include "app/command_line.h"
#include "app/options_window.h"
#include "app/preferences_window.h"
#include "controls/application.h"
#include "controls/picture_decoder.h"
#include "controls/toolkit.h"
#include "platform/clock.h"
#include "platform/directory_service.h"
#include "platform/log_in_start.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"

namespace wallturn::app {

// Everything the program uses of the system; owned by the program entry.
struct ProgramServices {
    platform::ProfileService& profiles;
    platform::DirectoryService& directories;
    platform::WallpaperSetter& wallpaper;
    platform::Clock& clock;
    controls::PictureDecoder& pictures;
    std::string_view pathDelimiters;
    // The start at log-in the Preferences window switches; without one it
    // reads as off and refuses to be switched on.
    platform::LogInStart* logInStart = nullptr;
};

// What a front end draws the program with besides its toolkit: a window for
// the application object and one for each form, made right after the
// object they draw and gone right before it. Drawing nothing is what the
// headless tests do.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    virtual void ApplicationCreated(controls::TApplication&) {}
    // The options window's own window and the tray icon's, as it is loaded:
    // before the rotation's start-up runs.
    virtual void OptionsWindowCreated(TWallturnOptions&) {}
    virtual void AboutWindowCreated(TAboutBox&) {}
    virtual void AboutWindowDestroying(TAboutBox&) {}
    virtual void PreferencesWindowCreated(TPreferences&) {}
    virtual void PreferencesWindowDestroying(TPreferences&) {}
    virtual void OptionsWindowDestroying(TWallturnOptions&) {}
    virtual void ApplicationDestroying(controls::TApplication&) {}
};

class Program {
public:
    // Creates the application and both windows and runs start-up. A failure
    // of start-up is shown in the default error box here, before any window
    // is visible; the program starts all the same.
    Program(controls::Toolkit& toolkit, ProgramWindows& windows, std::string title,
            const ProgramServices& services);
    // The Preferences and About windows go first, then the options window.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the options window, as the message loop does when it starts.
    void Show();
    // Brings the options window back, restored and in front: what a click
    // on the tray icon does, and what a second start of the program asks for.
    void BringBack();
    // A start that shows no window (--hidden): the steps of start-up that
    // would wait for the window's first drawing run now.
    void StayHidden();
    // What a later start asked for (see Request), as the matching handler of
    // the options window does it; a failure gets the default error box.
    void Perform(Request request);
    // The clean-up of the program's end, run at once: the windows hidden,
    // the About window destroyed, the timer and the preview's reading
    // stopped and the rotation finished. For the end
    // of the session, when the process may not live to leave its message
    // loop.
    void EndSession();

    controls::TApplication& Application() { return application_; }
    TWallturnOptions& Options() { return *options_; }
    // Until EndSession.
    TAboutBox& About() { return *about_; }
    TPreferences& Preferences() { return *preferences_; }

private:
    void DestroyDialogWindows();

    ProgramWindows& windows_;
    controls::TApplication application_;
    std::unique_ptr<TWallturnOptions> options_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<platform::LogInStart> noLogInStart_; // where the services give none
    std::unique_ptr<TPreferences> preferences_;
};

} // namespace wallturn::app
