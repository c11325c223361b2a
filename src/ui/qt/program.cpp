#include "ui/qt/program.h"

#include <QApplication>

#include "ui/qt/program_style.h"
#include "ui/qt/resource_pictures.h"
#include "ui/qt/window_style.h"

namespace wallturn::ui {

void PrepareApplication()
{
    // The menu bar stays in the window on every desktop, where its fixed
    // layout has it: exported to a desktop's global menu, Qt would first
    // ask the session bus, on this thread, whether such a menu runs.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication::setStyle(new ProgramStyle);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
}

QtProgram::QtProgram(QtToolkit& toolkit, std::string title, const app::ProgramServices& services,
                     std::string sessionBusAddress)
    : toolkit_(toolkit), sessionBusAddress_(std::move(sessionBusAddress)),
      program_(toolkit, *this, std::move(title), services)
{
}

// program_ is declared last and so destroyed first: the other members are still there for its
// Destroying calls.
QtProgram::~QtProgram() = default;

void QtProgram::ApplicationCreated(controls::TApplication& application)
{
    application_ = &application;
    binding_ = std::make_unique<QtApplicationBinding>(application);
}

void QtProgram::OptionsWindowCreated(app::TWallturnOptions& options)
{
    optionsWindow_ = std::make_unique<QtFormWindow>(options, OptionsWindowStyle(), &options.mainMenu);
    trayIcon_ = std::make_unique<QtTrayIconView>(options.trayIcon, *application_, sessionBusAddress_);
    toolkit_.dialogOwner = [this]() -> QWidget* { return optionsWindow_.get(); };
    binding_->Add(*optionsWindow_);
}

void QtProgram::AboutWindowCreated(app::TAboutBox& about)
{
    about_ = &about;
    // Until its window exists, the first thing the form asks of it (to be
    // placed, drawn or raised, as it is first shown) builds the window.
    for (const auto request :
         {&controls::TForm::CentreRequested, &controls::TForm::Changed, &controls::TForm::BringToFrontRequested})
        aboutWanted_.push_back((about.*request).Connect([this, request] { BuildAboutWindowFor(request); }));
}

void QtProgram::AboutWindowDestroying(app::TAboutBox&)
{
    aboutWanted_.clear();
    // A form that was never shown has no window to remove.
    if (aboutWindow_) binding_->Remove(*aboutWindow_);
    aboutWindow_.reset();
    about_ = nullptr;
}

void QtProgram::PreferencesWindowCreated(app::TPreferences& preferences)
{
    preferencesWindow_ = std::make_unique<QtFormWindow>(preferences, OptionsWindowStyle());
    binding_->Add(*preferencesWindow_);
}

void QtProgram::PreferencesWindowDestroying(app::TPreferences&)
{
    binding_->Remove(*preferencesWindow_);
    preferencesWindow_.reset();
}

void QtProgram::OptionsWindowDestroying(app::TWallturnOptions&)
{
    // The function holds this object's pointer, and the toolkit, only referenced here, may live
    // longer.
    toolkit_.dialogOwner = nullptr;
    binding_->Remove(*optionsWindow_);
    trayIcon_.reset();
    optionsWindow_.reset();
}

void QtProgram::ApplicationDestroying(controls::TApplication&)
{
    binding_.reset();
}

// Call only between AboutWindowCreated and AboutWindowDestroying: building the window dereferences
// about_.
QtFormWindow& QtProgram::AboutWindow()
{
    if (!aboutWindow_) {
        // Left connected, the request that BuildAboutWindowFor raises again would call it again
        // without end.
        aboutWanted_.clear();
        aboutWindow_ = std::make_unique<QtFormWindow>(*about_, AboutBoxStyle());
        binding_->Add(*aboutWindow_);
    }
    return *aboutWindow_;
}

void QtProgram::BuildAboutWindowFor(controls::Signal<> controls::TForm::*request)
{
    // The window is connected only now: the request that built it is raised
    // again, for the window alone.
    AboutWindow();
    ((*about_).*request)();
}

} // namespace wallturn::ui
