#include "ui/win32/program.h"

namespace wallturn::ui {

Win32Program::Win32Program(Win32Toolkit& toolkit, std::string title, const app::ProgramServices& services)
    : toolkit_(toolkit), program_(toolkit, *this, std::move(title), services)
{
}

Win32Program::~Win32Program() = default;

void Win32Program::ApplicationCreated(controls::TApplication& application)
{
    application_ = &application;
    applicationWindow_ = std::make_unique<Win32ApplicationWindow>(application);
    toolkit_.SetDialogOwner(applicationWindow_->Handle());
    applicationWindow_->ShowRequested = [this] { BringBack(); };
    applicationWindow_->SessionEnding = [this] { EndSession(); };
}

void Win32Program::OptionsWindowCreated(app::TWallturnOptions& options)
{
    optionsWindow_ = std::make_unique<Win32FormWindow>(options, OptionsWindowStyle(), applicationWindow_->Handle(),
                                                       &options.MainMenu1);
    trayIcon_ = std::make_unique<Win32TrayIconWindow>(options.TrayIcon1, *application_);
    applicationWindow_->Add(*optionsWindow_);
}

void Win32Program::AboutWindowCreated(app::TAboutBox& about)
{
    aboutWindow_ = std::make_unique<Win32FormWindow>(about, AboutBoxStyle(), applicationWindow_->Handle());
    applicationWindow_->Add(*aboutWindow_);
}

void Win32Program::AboutWindowDestroying(app::TAboutBox&)
{
    applicationWindow_->Remove(*aboutWindow_);
    aboutWindow_.reset();
}

void Win32Program::OptionsWindowDestroying(app::TWallturnOptions&)
{
    applicationWindow_->ShowRequested = nullptr;
    applicationWindow_->SessionEnding = nullptr;
    applicationWindow_->Remove(*optionsWindow_);
    trayIcon_.reset();
    optionsWindow_.reset();
}

void Win32Program::ApplicationDestroying(controls::TApplication&)
{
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
        if (got == -1) return 1;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace wallturn::ui
