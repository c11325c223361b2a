#pragma once
// The options window on real services: profile files in a temporary settings
// folder, real directory listing, the Qt decoder for the preview, and a
// scripted toolkit that records boxes instead of showing them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/platform.h"
#include "platform/posix/log_in_start_posix.h"
#include "platform/posix/profile_service_posix.h"
#include "support/bitmap_files.h"
#include "support/fakes.h"
#include "support/scripted_toolkit.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

namespace wallturn::test {

struct OptionsFixture {
    TempDir settings;
    TempDir images;
    TempDir config; // the config home the start at log-in goes into
    CurrentDirectoryGuard cwd;
    ScriptedToolkit toolkit;
    platform::posix::PosixProfileService files{settings.Path().string()};
    RefusingProfileService profiles{files};
    RecordingWallpaperSetter desktop;
    FixedClock clock{1000};
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    ui::QtPictureDecoder decoder;
    platform::posix::PosixLogInStart logInStart{config.Path().string(), "/usr/local/bin/wallturn"};
    // The headless fixture draws no window; a binding that reports the
    // drawing is stood in for by the flag it sets before the creation
    // handler runs.
    struct HeadlessWindows : app::ProgramWindows {
        bool drawnLater = false;
        app::TWallturnOptions* options = nullptr; // from its creation on, for what runs inside start-up
        void OptionsWindowCreated(app::TWallturnOptions& created) override
        {
            options = &created;
            created.ReportsDrawing = drawnLater;
        }
    };
    HeadlessWindows noWindows; // outlives the program, which tells it of its end

    std::unique_ptr<app::Program> program;

    // Creates both windows and runs start-up as the program entry does, then
    // shows the options window, which becomes the active one.
    app::TWallturnOptions& Start() { return StartUp(false); }

    // Start-up as under a toolkit binding that reports the window's first
    // drawing: the window is shown, and not yet drawn, afterwards (Drawn
    // draws it).
    app::TWallturnOptions& StartDrawnLater() { return StartUp(true); }

    controls::TApplication& Application() { return program->Application(); }
    app::TAboutBox& About() { return program->About(); }

    void WinIni(const std::string& text) const { settings.Write("WIN.INI", text); }
    void SettingsIni(const std::string& text) const { settings.Write("wallturn.ini", text); }
    // Points "wallpaper" at `name` in the image folder.
    void Wallpaper(const std::string& name) const { WinIni("[Desktop]\nwallpaper=" + images.WithSlash() + name + "\n"); }

    // Runs what the preview's reading hands back, as the event loop would,
    // until its picture is in place (or refused); a test fails after 20 s.
    void WaitForPreview()
    {
        while (program->Options().preview.Picture().Reading()) {
            if (!toolkit.WaitAndRunPosted(std::chrono::seconds(20))) {
                ADD_FAILURE() << "the preview's reading never ended";
                return;
            }
        }
    }

    // Three pictures in order, "a.bmp" shown, an interval of 1; started, its
    // preview in place.
    app::TWallturnOptions& StartOnThreeInOrder()
    {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            images.Write(name, MakeBitmap());
        Wallpaper("a.bmp");
        SettingsIni("[Settings]\nScrollTime=1\nRandom=0\nImageDirectory=" + images.WithSlash() + "\n");
        app::TWallturnOptions& options = Start();
        WaitForPreview();
        return options;
    }
    // The names of the pictures the desktop was given, in order.
    std::vector<std::string> ShownNames() const
    {
        std::vector<std::string> names;
        for (const std::string& path : desktop.calls)
            names.push_back(path.substr(images.WithSlash().size()));
        return names;
    }

    std::string LastBoxText() const { return toolkit.messageBoxes.empty() ? "" : toolkit.messageBoxes.back().text; }

private:
    app::TWallturnOptions& StartUp(bool drawnLater)
    {
        noWindows.drawnLater = drawnLater;
        program = std::make_unique<app::Program>(toolkit, noWindows, "Wallturn",
                                                 app::ProgramServices{profiles, *directories, desktop, clock, decoder, "/",
                                                                      &logInStart});
        program->Show();
        program->Options().Activated();
        return program->Options();
    }
};

} // namespace wallturn::test
