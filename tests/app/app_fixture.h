#pragma once
// The options window on real services: profile files in a temporary settings
// folder, real directory listing, the Qt decoder for the preview, and a
// scripted toolkit that records boxes instead of showing them.
#include <memory>
#include <string>

#include "app/program.h"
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
    // Headless: no window draws the forms.
    app::ProgramWindows noWindows;
    std::unique_ptr<app::Program> program;

    // Creates both windows and runs start-up as the program entry does, then
    // shows the options window, which becomes the active one.
    app::TWallturnOptions& Start()
    {
        program = std::make_unique<app::Program>(toolkit, noWindows, "Wallturn",
                                                 app::ProgramServices{profiles, *directories, desktop, clock, decoder, "/"});
        program->Show();
        program->Options().Activated();
        return program->Options();
    }
    controls::TApplication& Application() { return program->Application(); }
    app::TAboutBox& About() { return program->About(); }

    void WinIni(const std::string& text) const { settings.Write("WIN.INI", text); }
    void SettingsIni(const std::string& text) const { settings.Write("wallturn.ini", text); }
    // Points "wallpaper" at `name` in the image folder.
    void Wallpaper(const std::string& name) const { WinIni("[Desktop]\nwallpaper=" + images.WithSlash() + name + "\n"); }

    std::string LastBoxText() const { return toolkit.messageBoxes.empty() ? "" : toolkit.messageBoxes.back().text; }
};

} // namespace wallturn::test
