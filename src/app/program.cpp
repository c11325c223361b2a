/*
 * Creates the application object, the options window and the two dialogs, and takes them down in
 * reverse order. The front end is told right after each is made and right before it goes, so its
 * drawing windows never outlive what they draw. Requests reach the options window's handlers
 * through the application's Dispatch, which reports their failures.
 */
#include "app/program.h"

#include <utility>

#include "controls/form.h"

namespace wallturn::app {

namespace {
// A system without a start at log-in of its own.
class NoLogInStart final : public platform::LogInStart {
public:
    bool Enabled() override { return false; }
    // Switching off succeeds, switching on returns false, which makes the Preferences window's OK
    // throw "Unable to write to the start at log-in".
    bool SetEnabled(bool enabled) override { return !enabled; }
    std::string Where() const override { return "the start at log-in"; }
};
} // namespace

Program::Program(controls::Toolkit& toolkit, ProgramWindows& windows, std::string title,
                 const ProgramServices& services)
    : windows_(windows), application_(toolkit, std::move(title))
{
    windows_.ApplicationCreated(application_);

    options_ = std::make_unique<TWallturnOptions>(
        application_,
        OptionsServices{
            core::RotationServices{services.profiles, services.wallpaper, services.clock, services.pathDelimiters},
            services.directories, services.pictures});
    windows_.OptionsWindowCreated(*options_);
    // A failure is shown now; the window starts all the same.
    application_.Dispatch([this] { options_->rotation.Start(); });

    // It does not exist yet while the rotation starts.
    about_ = std::make_unique<TAboutBox>(application_);
    options_->aboutBox = about_.get();
    windows_.AboutWindowCreated(*about_);

    platform::LogInStart* logInStart = services.logInStart;
    if (!logInStart) {
        // Kept as a member because the Preferences window holds only a reference to it.
        noLogInStart_ = std::make_unique<NoLogInStart>();
        logInStart = noLogInStart_.get();
    }
    preferences_ = std::make_unique<TPreferences>(application_, options_->rotation, *logInStart);
    preferences_->OnApplied = [this] { options_->onPreferencesApplied(); };
    options_->preferences = preferences_.get();
    windows_.PreferencesWindowCreated(*preferences_);
}

Program::~Program()
{
    // The dialogs go first: the Preferences window refers to the rotation inside the options
    // window.
    DestroyDialogWindows();
    windows_.OptionsWindowDestroying(*options_);
    options_.reset();
    windows_.ApplicationDestroying(application_);
}

void Program::DestroyDialogWindows()
{
    // The null checks let this run twice, from EndSession and again from the destructor, without
    // telling the front end twice.
    if (preferences_) {
        windows_.PreferencesWindowDestroying(*preferences_);
        options_->preferences = nullptr;
        preferences_.reset();
    }
    if (!about_) return;
    windows_.AboutWindowDestroying(*about_);
    options_->aboutBox = nullptr;
    about_.reset();
}

void Program::Show()
{
    application_.Dispatch([this] { options_->Show(); });
}

void Program::BringBack()
{
    application_.Dispatch([this] {
        options_->SetWindowState(controls::TWindowState::Normal);
        options_->Show();
    });
}

void Program::StayHidden()
{
    application_.Dispatch([this] { options_->RunWaitingWork(); });
}

void Program::Perform(Request request)
{
    if (request == Request::Show) {
        BringBack();
        return;
    }
    application_.Dispatch([this, request] {
        // Work waiting for the window's first drawing is done first, since a hidden window may not
        // have been drawn when a request arrives.
        options_->RunWaitingWork();
        switch (request) {
        case Request::Next: options_->onNextPicture(); break;
        case Request::Previous: options_->onPreviousPicture(); break;
        case Request::Pause: options_->onPause(); break;
        case Request::Resume: options_->onResume(); break;
        case Request::TogglePause: options_->onTogglePause(); break;
        case Request::Quit: options_->onExitClicked(); break;
        case Request::Show:
        case Request::Hello: break;
        }
    });
}

void Program::EndSession()
{
    application_.Dispatch([this] {
        for (controls::TForm* form : application_.Forms()) form->Hide();
    });
    DestroyDialogWindows();
    // Stopped before the rotation finishes, so that no timer step follows Finish. The options
    // window itself stays until the destructor.
    options_->minuteTimer.SetEnabled(false);
    // Nothing read after the end of the session is shown.
    options_->preview.Picture().StopReading();
    application_.Dispatch([this] { options_->rotation.Finish(); });
}

} // namespace wallturn::app
