// What a failed wallpaper change leaves for the user to see: the real
// program's windows and the real desktop call on the root window of a
// private X server. A tick onto a picture that went with its folder keeps
// the desktop as it was, says so in one line, and the tray icon's tip says
// so until a change succeeds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QTest>

#include "desktop_program.h"
#include "platform/posix/desktop_test_support.h"

namespace wallturn::test {
namespace {

const std::string Failed = "Wallturn: the last wallpaper change failed";

TEST(WallpaperOutcome, TheTipSaysTheLastChangeFailedUntilOneSucceeds)
{
    TempDir temp;
    ScopedEnvironment environment;
    IsolateSession(environment, temp);
    const XvfbServer server("64x48x24");
    if (!server.Running()) GTEST_SKIP() << "no Xvfb server could be started (xvfb)";
    environment.Set("DISPLAY", server.Display());
    const std::filesystem::path images = temp.Path() / "images";
    const auto savePictures = [&] {
        SaveBitmap(PatternImage(16, 12), images / "a.bmp");
        SaveBitmap(PatternImage(8, 6), images / "b.bmp");
    };
    savePictures();
    temp.Write("config/wallturn/WIN.INI", "[Desktop]\nwallpaper=" + (images / "a.bmp").string() + "\n");
    temp.Write("config/wallturn/wallturn.ini", "[Settings]\nScrollTime=1\nRandom=0\n");

    DesktopProgram desktop;
    ASSERT_TRUE(desktop.Start());
    ui::QtProgram& program = *desktop.program;
    platform::desktop::DesktopWallpaperSetter& wallpaper = desktop.wallpaper;
    const auto tip = [&] { return program.TrayIcon().ToolTip().toStdString(); };
    const auto tick = [&] { program.Options().minuteTimer.OnTimer(&program.Options().minuteTimer); };
    EXPECT_EQ(tip(), "Wallturn");
    // On this plain X11 session the start puts a.bmp back on the root once
    // the window is drawn: that change ends before the folder goes.
    program.Options().RunWaitingWork();
    ASSERT_TRUE(wallpaper.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(tip(), "Wallturn") << "the start's change is not told by the tip";

    // The folder goes, and the next tick names its second picture.
    std::filesystem::current_path(temp.Path());
    std::filesystem::remove_all(images);
    StandardErrorCapture errors;
    tick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == Failed; }, 10000)) << tip();
    ASSERT_TRUE(wallpaper.WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(errors.Text(), "wallturn: " + (images / "b.bmp").string()
                                 + ": cannot be opened: No such file or directory; the wallpaper was not changed\n");

    // Still so while the failures go on.
    tick();
    ASSERT_TRUE(wallpaper.WaitUntilIdle(std::chrono::seconds(10)));
    QApplication::processEvents();
    EXPECT_EQ(tip(), Failed);

    savePictures();
    tick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == "Wallturn"; }, 10000)) << tip();
}

} // namespace
} // namespace wallturn::test
