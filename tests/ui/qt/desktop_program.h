#pragma once
// The real program as its entry builds it, with the real desktop call, for
// the tests of what a wallpaper change does to the window: the profile
// files and the session are the test's own (set before Start).
#include <memory>

#include <QTest>

#include "platform/platform.h"
#include "platform/posix/desktop/desktop_wallpaper_setter.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "ui/qt/program.h"
#include "ui/qt/qt_picture_decoder.h"
#include "ui/qt/qt_toolkit.h"

namespace wallturn::test {

struct DesktopProgram {
    // Builds the program and shows its window; true once it is active.
    bool Start()
    {
        program = std::make_unique<ui::QtProgram>(
            toolkit, "Wallturn", app::ProgramServices{*profiles, *directories, wallpaper, clock, decoder, "/"});
        program->Show();
        return QTest::qWaitForWindowActive(&program->OptionsWindow());
    }

    const std::unique_ptr<platform::ProfileService> profiles = platform::CreateProfileService();
    const std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    platform::desktop::DesktopWallpaperSetter wallpaper;
    FixedClock clock{1000};
    ui::QtPictureDecoder decoder;
    ui::QtToolkit toolkit;
    const CurrentDirectoryGuard cwd;
    std::unique_ptr<ui::QtProgram> program;
};

} // namespace wallturn::test
