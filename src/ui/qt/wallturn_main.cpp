// The program entry: the real services, the options window and the About
// window bound to Qt, and the event loop. The program takes no arguments.
#include <memory>
#include <string>

#include <QApplication>
#include <QStyleFactory>

#include "app/about_box.h"
#include "app/options_window.h"
#include "controls/application.h"
#include "platform/platform.h"
#include "ui/qt/application_binding.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_picture_decoder.h"
#include "ui/qt/qt_pictures.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/single_instance.h"
#include "ui/qt/tray_icon_view.h"
#include "ui/qt/window_style.h"

using namespace wallturn;

int main(int argc, char* argv[])
{
    // The windows are laid out in pixels and are not scaled.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication qt(argc, argv);
    // One style everywhere, so that the fixed layout looks as designed.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    // Hiding the options window (OK, Cancel) must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ui::ProgramIcon());

    ui::SingleInstance instance(ui::SingleInstance::DefaultSocketPath());
    if (instance.Claim() == ui::SingleInstance::Role::Second) return 0;

    const std::string executable = argc > 0 && argv[0] != nullptr ? argv[0] : "wallturn";
    ui::QtToolkit toolkit;
    controls::TApplication application(toolkit,
                                       controls::ApplicationTitle(executable, std::string(platform::PathDelimiters())));
    ui::QtApplicationBinding applicationBinding(application);

    const std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    const std::unique_ptr<platform::WallpaperSetter> wallpaper = platform::CreateWallpaperSetter(*profiles);
    const std::unique_ptr<platform::Clock> clock = platform::CreateClock();
    ui::QtPictureDecoder pictures;

    // Loading the window starts the timer and shows the tray icon.
    app::TWallturnOptions options(
        application,
        app::OptionsServices{core::RotationServices{*profiles, *wallpaper, *clock, platform::PathDelimiters()},
                             *directories, pictures});
    app::WallturnOptions = &options;
    ui::QtFormWindow optionsWindow(options, ui::OptionsWindowStyle(), &options.MainMenu1);
    applicationBinding.Add(optionsWindow);
    ui::QtTrayIconView trayIcon(options.TrayIcon1, application);
    // A failure here is shown before the window, which then starts all the same.
    application.Dispatch([&options] { options.FormCreate(&options); });

    app::TAboutBox about(application);
    app::AboutBox = &about;
    options.AboutBox = &about;
    ui::QtFormWindow aboutWindow(about, ui::AboutBoxStyle());
    applicationBinding.Add(aboutWindow);

    // Starting the program again brings the window back, as the tray icon does.
    instance.ShowRequested = [&application, &options] {
        application.Dispatch([&options] {
            options.SetWindowState(controls::TWindowState::Normal);
            options.Show();
        });
    };

    options.Show();
    QApplication::exec();
    applicationBinding.Remove(aboutWindow);
    applicationBinding.Remove(optionsWindow);
    return 0;
}
