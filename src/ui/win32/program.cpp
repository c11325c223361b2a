#include "ui/win32/program.h"

#include "controls/form.h"

namespace wallturn::ui {

Win32Program::Win32Program(Win32Toolkit& toolkit, std::string title, const Win32ProgramServices& services)
    : application_(toolkit, std::move(title)), applicationWindow_(application_),
      options_(application_,
               app::OptionsServices{
                   core::RotationServices{services.profiles, services.wallpaper, services.clock, services.pathDelimiters},
                   services.directories, services.pictures}),
      optionsWindow_(options_, OptionsWindowStyle(), applicationWindow_.Handle(), &options_.MainMenu1),
      trayIcon_(options_.TrayIcon1, application_)
{
    toolkit.SetDialogOwner(applicationWindow_.Handle());
    applicationWindow_.ShowRequested = [this] { BringBack(); };
    applicationWindow_.SessionEnding = [this] { EndSession(); };
    app::WallturnOptions = &options_;
    applicationWindow_.Add(optionsWindow_);
    // A failure is shown now; the window starts all the same.
    application_.Dispatch([this] { options_.FormCreate(&options_); });

    about_ = std::make_unique<app::TAboutBox>(application_);
    app::AboutBox = about_.get();
    options_.AboutBox = about_.get();
    aboutWindow_ = std::make_unique<Win32FormWindow>(*about_, AboutBoxStyle(), applicationWindow_.Handle());
    applicationWindow_.Add(*aboutWindow_);
}

Win32Program::~Win32Program()
{
    applicationWindow_.ShowRequested = nullptr;
    applicationWindow_.SessionEnding = nullptr;
    DestroyAboutWindow();
    applicationWindow_.Remove(optionsWindow_);
}

void Win32Program::DestroyAboutWindow()
{
    // The About window goes first, then the options window.
    if (aboutWindow_) applicationWindow_.Remove(*aboutWindow_);
    options_.AboutBox = nullptr;
    if (app::AboutBox == about_.get()) app::AboutBox = nullptr;
    aboutWindow_.reset();
    about_.reset();
}

void Win32Program::EndSession()
{
    application_.Dispatch([this] {
        for (controls::TForm* form : application_.Forms()) form->Hide();
    });
    DestroyAboutWindow();
    options_.Timer1.SetEnabled(false);
    application_.Dispatch([this] { options_.FormDestroy(&options_); });
    trayIcon_.Remove();
}

void Win32Program::Show()
{
    application_.Dispatch([this] { options_.Show(); });
}

void Win32Program::BringBack()
{
    application_.Dispatch([this] {
        options_.SetWindowState(controls::TWindowState::Normal);
        options_.Show();
    });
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
