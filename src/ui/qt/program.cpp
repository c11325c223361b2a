#include "ui/qt/program.h"

#include <QApplication>

#include "ui/qt/program_style.h"
#include "ui/qt/qt_pictures.h"
#include "ui/qt/window_style.h"

namespace wallturn::ui {

void PrepareApplication()
{
    QApplication::setStyle(new ProgramStyle);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
}

QtProgram::QtProgram(QtToolkit& toolkit, std::string title, const ProgramServices& services)
    : toolkit_(toolkit), application_(toolkit, std::move(title)), binding_(application_),
      options_(application_,
               app::OptionsServices{
                   core::RotationServices{services.profiles, services.wallpaper, services.clock, services.pathDelimiters},
                   services.directories, services.pictures}),
      optionsWindow_(options_, OptionsWindowStyle(), &options_.MainMenu1),
      trayIcon_(options_.TrayIcon1, application_, services.sessionBusAddress)
{
    app::WallturnOptions = &options_;
    toolkit_.dialogOwner = [this]() -> QWidget* { return &optionsWindow_; };
    binding_.Add(optionsWindow_);
    // A failure is shown now; the window starts all the same.
    application_.Dispatch([this] { options_.FormCreate(&options_); });

    about_ = std::make_unique<app::TAboutBox>(application_);
    app::AboutBox = about_.get();
    options_.AboutBox = about_.get();
    // Until its window exists, the first thing the form asks of it (to be
    // placed, drawn or raised, as it is first shown) builds the window.
    for (const auto hook :
         {&controls::TForm::CentreRequested, &controls::TForm::Changed, &controls::TForm::BringToFrontRequested})
        (*about_).*hook = [this, hook] { BuildAboutWindowFor(hook); };
}

QtProgram::~QtProgram()
{
    toolkit_.dialogOwner = nullptr;
    // The About window goes first, then the options window.
    if (aboutWindow_) binding_.Remove(*aboutWindow_);
    binding_.Remove(optionsWindow_);
    options_.AboutBox = nullptr;
    aboutWindow_.reset();
    about_.reset();
}

QtFormWindow& QtProgram::AboutWindow()
{
    if (!aboutWindow_) {
        aboutWindow_ = std::make_unique<QtFormWindow>(*about_, AboutBoxStyle());
        binding_.Add(*aboutWindow_);
    }
    return *aboutWindow_;
}

void QtProgram::BuildAboutWindowFor(std::function<void()> controls::TForm::*hook)
{
    // The window takes the form's hooks over, the one that called here among
    // them: from now on only this function's own arguments are used.
    AboutWindow();
    if (const std::function<void()>& request = (*about_).*hook) request();
}

void QtProgram::Show()
{
    application_.Dispatch([this] { options_.Show(); });
}

void QtProgram::BringBack()
{
    application_.Dispatch([this] {
        options_.SetWindowState(controls::TWindowState::Normal);
        options_.Show();
    });
}

} // namespace wallturn::ui
