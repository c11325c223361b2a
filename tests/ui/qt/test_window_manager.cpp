// What a real window manager (openbox on a private X server) sees of the
// program's windows: no taskbar entry after a successful start, one after a
// failing start and after minimizing, none again for a window shown anew,
// never one for the About window, and the frame centred on the screen, also
// where the window manager answers late.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "qt_program_fixture.h"
#include "support/bitmap_files.h"
#include "ui/qt/window_manager.h"
#include "x11_session.h"

namespace {

using namespace wallturn;

class WindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs Xvfb and openbox: " << qgetenv("WALLTURN_TEST_NO_X11").toStdString();
        f.images.Write("a.bmp", test::MakeBitmap());
        f.Wallpaper("a.bmp");
    }
    // The window manager's own record of the window, once it has one.
    static bool EntryBecomes(QWidget& window, bool shown)
    {
        return QTest::qWaitFor([&] { return ui::HasTaskbarEntry(window) == shown; }, 5000);
    }
    test::QtProgramFixture f;
};

TEST_F(WindowManager, SuccessfulStartHasNoTaskbarEntry)
{
    f.Start();
    EXPECT_TRUE(EntryBecomes(f.Window(), false));
}

TEST_F(WindowManager, FailingStartKeepsTheTaskbarEntry)
{
    f.SettingsIni("[Settings]\nImageDirectory=" + f.images.WithSlash() + "missing/\n");
    f.Start();
    ASSERT_EQ(f.boxes.size(), 1u);
    QTest::qWait(200);
    EXPECT_TRUE(ui::HasTaskbarEntry(f.Window()));
}

TEST_F(WindowManager, MinimizingGivesATaskbarEntryThatStaysAfterRestoring)
{
    f.Start();
    ASSERT_TRUE(EntryBecomes(f.Window(), false));
    f.Window().showMinimized();
    EXPECT_TRUE(EntryBecomes(f.Window(), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.program->Application().Minimized(); }, 5000));
    f.Window().showNormal();
    f.Window().activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.program->Application().Minimized(); }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(ui::HasTaskbarEntry(f.Window()));
}

TEST_F(WindowManager, WindowShownAgainFromTheTrayStillHasNoEntry)
{
    f.Start();
    ASSERT_TRUE(EntryBecomes(f.Window(), false));
    f.Click(f.Options().cancelButton);
    ASSERT_FALSE(f.Window().isVisible());
    f.program->TrayIcon().Activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window()));
    QTest::qWait(200);
    EXPECT_FALSE(ui::HasTaskbarEntry(f.Window()));
}

TEST_F(WindowManager, AboutWindowNeverHasAnEntry)
{
    f.Start();
    f.Window().menuBar()->actions()[1]->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.program->AboutWindow()));
    EXPECT_TRUE(EntryBecomes(f.program->AboutWindow(), false));
}

// How the window manager answers while a window is shown for the first time.
enum class Answers { AtOnce, Late };

std::string Name(Answers answers) { return answers == Answers::AtOnce ? "AnsweringAtOnce" : "AnsweringLate"; }
void PrintTo(Answers answers, std::ostream* out) { *out << Name(answers); }

class FirstShowing : public WindowManager, public ::testing::WithParamInterface<Answers> {
protected:
    // Runs `show`; where the window manager answers late, it is stopped for
    // the first 600 ms: the program's question about the frame goes
    // unanswered, and the window is framed only afterwards.
    static void Showing(const std::function<void()>& show)
    {
        if (GetParam() == Answers::AtOnce) {
            show();
            return;
        }
        const test::X11Session* session = test::X11Session::Current();
        ASSERT_NE(session, nullptr);
        session->PauseWindowManager();
        std::thread resume([session] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            session->ResumeWindowManager();
        });
        show();
        resume.join();
    }
    static bool FrameCentred(const QWidget& window)
    {
        const QRect screen = window.screen()->geometry();
        const QRect frame = window.frameGeometry();
        return std::abs(2 * frame.left() + frame.width() - screen.width()) <= 2 &&
               std::abs(2 * frame.top() + frame.height() - screen.height()) <= 2;
    }
};

TEST_P(FirstShowing, FramesAreCentred)
{
    // A window manager that answers late may also refuse the activation the
    // program asked for meanwhile, as too old: that is its own rule.
    Showing([this] { GetParam() == Answers::AtOnce ? f.Start() : f.StartShowing(); });
    Showing([this] { f.Window().menuBar()->actions()[1]->trigger(); });
    for (QWidget* window : {static_cast<QWidget*>(&f.Window()), static_cast<QWidget*>(&f.program->AboutWindow())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The frame is the window manager's; wait until Qt has heard of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 5000));
        // A window framed otherwise than the program expected is moved once
        // it is on screen, and only the window manager's answer tells when
        // that move is done. What the checks below find if it never is.
        static_cast<void>(QTest::qWaitFor([&] { return FrameCentred(*window); }, 5000));
        const QRect screen = window->screen()->geometry();
        const QRect frame = window->frameGeometry();
        EXPECT_LE(std::abs(2 * frame.left() + frame.width() - screen.width()), 2);
        EXPECT_LE(std::abs(2 * frame.top() + frame.height() - screen.height()), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FirstShowing, ::testing::Values(Answers::AtOnce, Answers::Late),
                         [](const ::testing::TestParamInfo<Answers>& answers) { return Name(answers.param); });

} // namespace
