#pragma once
// The options window on real services: profile files in a temporary settings
// folder, real directory listing, the Qt decoder for the preview, and a
// scripted toolkit that records boxes instead of showing them.
#include <memory>
#include <string>

#include "app/about_box.h"
#include "app/options_window.h"
#include "controls/application.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "support/fakes.h"
#include "support/scripted_toolkit.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

namespace wallturn::test {

struct OptionsFixture {
    TempDir settings;
    TempDir images;
    CurrentDirectoryGuard cwd;
    ScriptedToolkit toolkit;
    platform::posix::PosixProfileService files{settings.Path().string()};
    RefusingProfileService profiles{files};
    RecordingWallpaperSetter desktop;
    FixedClock clock{1000};
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    ui::QtPictureDecoder decoder;
    controls::TApplication application{toolkit, "Wallturn"};
    std::unique_ptr<app::TWallturnOptions> window;
    std::unique_ptr<app::TAboutBox> about;

    // Creates both windows and runs start-up as the program entry does.
    app::TWallturnOptions& Start() { return StartUp(false); }

    // Start-up as under a toolkit binding that reports the window's first
    // drawing: the window is shown, and not yet drawn, afterwards (Drawn
    // draws it).
    app::TWallturnOptions& StartDrawnLater() { return StartUp(true); }

    void WinIni(const std::string& text) const { settings.Write("WIN.INI", text); }
    void SettingsIni(const std::string& text) const { settings.Write("wallturn.ini", text); }
    // Points "wallpaper" at `name` in the image folder.
    void Wallpaper(const std::string& name) const { WinIni("[Desktop]\nwallpaper=" + images.WithSlash() + name + "\n"); }

    std::string LastBoxText() const { return toolkit.messageBoxes.empty() ? "" : toolkit.messageBoxes.back().text; }

private:
    app::TWallturnOptions& StartUp(bool drawnLater)
    {
        window = std::make_unique<app::TWallturnOptions>(
            application, app::OptionsServices{core::RotationServices{profiles, desktop, clock, "/"}, *directories, decoder});
        window->ReportsDrawing = drawnLater;
        application.Dispatch([this] { window->FormCreate(window.get()); });
        about = std::make_unique<app::TAboutBox>(application);
        window->AboutBox = about.get();
        window->Show();
        window->Activated();
        return *window;
    }
};

} // namespace wallturn::test
