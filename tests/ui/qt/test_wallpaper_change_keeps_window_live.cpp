// The window stays live while a desktop takes its time over a wallpaper
// change: the real program's windows and the real desktop call, against a
// Plasma shell (a stand-in on a private D-Bus session) that takes the
// script and never answers. OK hides the window at once, and the event loop
// never stalls while the change waits out its budget.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "desktop_program.h"
#include "platform/posix/desktop_test_support.h"

namespace wallturn::test {
namespace {

const char* const Python = "/usr/bin/python3";

// The longest the event loop went without running a 5 ms timer.
class StallMeter {
public:
    StallMeter()
    {
        clock_.start();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
        timer_.start();
    }
    qint64 LongestMs() const { return longest_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 longest_ = 0;
};

TEST(WallpaperChange, AHungDesktopNeverStallsTheWindow)
{
    TempDir temp;
    ScopedEnvironment environment;
    IsolateSession(environment, temp);
    SessionBus bus({Python, (TestScriptDirectory() / "plasma_shell_stand_in.py").string(),
                    (temp.Path() / "scripts").string(), "silent"});
    if (!bus.Running()) GTEST_SKIP() << "no D-Bus session with the stand-in shell could be started";
    environment.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    environment.Set("XDG_CURRENT_DESKTOP", "KDE");
    const std::filesystem::path images = temp.Path() / "images";
    SaveBitmap(PatternImage(16, 12), images / "a.bmp");
    temp.Write("config/wallturn/WIN.INI", "[Desktop]\nwallpaper=" + (images / "a.bmp").string() + "\n");

    DesktopProgram desktop;
    ASSERT_TRUE(desktop.Start());
    ui::QtProgram& program = *desktop.program;
    platform::desktop::DesktopWallpaperSetter& wallpaper = desktop.wallpaper;

    StandardErrorCapture errors;
    StallMeter meter;
    QElapsedTimer pressed;
    pressed.start();
    QTest::mouseClick(program.OptionsWindow().WidgetOf(program.Options().okButton), Qt::LeftButton);
    const qint64 okTook = pressed.elapsed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !program.OptionsWindow().isVisible(); }, 1000));
    // The change waits out its budget meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wallpaper.WaitUntilIdle(std::chrono::milliseconds(0)); }, 5000));
    std::printf("OK took %lld ms; the longest stall of the event loop during the change: %lld ms\n",
                static_cast<long long>(okTook), static_cast<long long>(meter.LongestMs()));
    EXPECT_LT(okTook, 100);
    EXPECT_LT(meter.LongestMs(), 100);
    EXPECT_EQ(errors.Text(), "wallturn: Plasma shell (D-Bus org.kde.PlasmaShell.evaluateScript): no answer within 3 "
                             "s; the wallpaper was not changed\n");
}

} // namespace
} // namespace wallturn::test
