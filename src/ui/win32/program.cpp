#include "ui/win32/program.h"

namespace wallturn::ui {

Win32Program::Win32Program(Win32Toolkit& toolkit, std::string title, const app::ProgramServices& services,
                           DpiScale scale)
    : toolkit_(toolkit), scale_(scale), program_(toolkit, *this, std::move(title), services)
{
}

Win32Program::~Win32Program() = default;

void Win32Program::ApplicationCreated(controls::TApplication& application)
{
    application_ = &application;
    applicationWindow_ = std::make_unique<Win32ApplicationWindow>(application);
    // Dialogs get the same owner as the forms.
    toolkit_.SetDialogOwner(applicationWindow_->Handle());
}

void Win32Program::OptionsWindowCreated(app::TWallturnOptions& options)
{
    optionsWindow_ = std::make_unique<Win32FormWindow>(options, OptionsWindowStyle(scale_),
                                                       applicationWindow_->Handle(), &options.mainMenu);
    trayIcon_ = std::make_unique<Win32TrayIconWindow>(options.trayIcon, *application_);
    applicationWindow_->Add(*optionsWindow_);
    // For as long as there is an options window to bring back.
    optionsRequests_.push_back(applicationWindow_->ShowRequested.Connect([this] { BringBack(); }));
    optionsRequests_.push_back(applicationWindow_->SessionEnding.Connect([this] { EndSession(); }));
    requests_ = applicationWindow_->Requested.Connect([this](app::Request request) { program_.Perform(request); });
}

void Win32Program::AboutWindowCreated(app::TAboutBox& about)
{
    aboutWindow_ = std::make_unique<Win32FormWindow>(about, AboutBoxStyle(scale_), applicationWindow_->Handle());
    applicationWindow_->Add(*aboutWindow_);
}

void Win32Program::AboutWindowDestroying(app::TAboutBox&)
{
    applicationWindow_->Remove(*aboutWindow_);
    aboutWindow_.reset();
}

void Win32Program::PreferencesWindowCreated(app::TPreferences& preferences)
{
    preferencesWindow_ =
        std::make_unique<Win32FormWindow>(preferences, OptionsWindowStyle(scale_), applicationWindow_->Handle());
    applicationWindow_->Add(*preferencesWindow_);
}

void Win32Program::PreferencesWindowDestroying(app::TPreferences&)
{
    applicationWindow_->Remove(*preferencesWindow_);
    preferencesWindow_.reset();
}

void Win32Program::OptionsWindowDestroying(app::TWallturnOptions&)
{
    optionsRequests_.clear();
    requests_.Disconnect();
    applicationWindow_->Remove(*optionsWindow_);
    trayIcon_.reset();
    optionsWindow_.reset();
}

void Win32Program::ApplicationDestroying(controls::TApplication&)
{
    // Cleared before the window goes, so the toolkit is not left with the handle of a destroyed
    // window.
    toolkit_.SetDialogOwner(nullptr);
    applicationWindow_.reset();
}

void Win32Program::EndSession()
{
    program_.EndSession();
    trayIcon_->Remove();
}

int RunMessageLoop()
{
    MSG message;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        // GetMessageA has three outcomes: 0 for WM_QUIT, whose wParam is the exit code, -1 for an
        // error, and otherwise a message. Tested as a plain boolean, -1 would count as a message.
        if (got == -1) return 1;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace wallturn::ui
