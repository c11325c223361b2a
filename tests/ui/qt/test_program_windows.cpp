// The program's windows over their life: start-up (centred, the taskbar
// entry, a failing start), the tray icon bringing the window back, the About
// window, minimizing the application and closing it.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QListView>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "qt_program_fixture.h"
#include "support/bitmap_files.h"

namespace {

using namespace wallturn;

// SetUp prepares the picture but does not start the program, because some tests must first write
// other settings or put a spy in place. A test that needs the usual start calls f.Start() itself.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.images.Write("a.bmp", test::MakeBitmap());
        f.Wallpaper("a.bmp");
    }
    ui::QtFormWindow& About() { return f.program->AboutWindow(); }
    // About is the second entry of the menu bar, after File. The wait is needed because focus and
    // key presses count only once the window is active.
    void OpenAbout()
    {
        f.Window().menuBar()->actions()[1]->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&About()));
    }
    // Looks the window up by object name among Qt's top-level widgets. About() returns a reference
    // and so cannot tell whether the window exists yet; this can answer 0.
    int AboutWindowCount()
    {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) count += w->objectName() == QLatin1String("AboutBox");
        return count;
    }
    test::QtProgramFixture f;
};

// ---- start-up --------------------------------------------------------------

TEST_F(Windows, FirstShowingIsCentredOnTheScreen)
{
    f.Start();
    const QRect screen = f.Window().screen()->availableGeometry();
    const QRect frame = f.Window().frameGeometry();
    // The frame is not known before the window first appears, so the window
    // is centred by its own size: off by half the frame at most.
    const int slackX = (frame.width() - f.Window().width()) / 2 + 1;
    // frameGeometry() includes the title bar and borders, height() does not. With a frame 30
    // pixels taller than the window, the slack is 30 / 2 + 1 = 16, the last pixel being for
    // integer rounding.
    const int slackY = (frame.height() - f.Window().height()) / 2 + 1;
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), slackX);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), slackY);
}

TEST_F(Windows, SuccessfulStartLeavesNoTaskbarEntry)
{
    f.Start();
    EXPECT_TRUE(f.boxes.empty());
    EXPECT_FALSE(f.program->Application().TaskbarButtonVisible());
    EXPECT_FALSE(f.Window().TaskbarEntry());
    EXPECT_FALSE(About().TaskbarEntry());
}

TEST_F(Windows, FailingStartShowsTheErrorBeforeTheWindowAndKeepsTheTaskbarEntry)
{
    // The folder is never created, which makes the start fail. The setting has to be written
    // before Start() reads it.
    f.SettingsIni("[Settings]\nImageDirectory=" + f.images.WithSlash() + "missing/\n");
    f.Start();
    ASSERT_EQ(f.boxes.size(), 1u);
    // Noted by the fixture for the box, so it still tells the order after the window has come up.
    EXPECT_FALSE(f.boxes[0].anyWindowVisible);
    EXPECT_EQ(f.boxes[0].request.caption, "Wallturn");
    EXPECT_EQ(f.boxes[0].request.icon, controls::MessageIcon::Error);
    // The window comes up all the same, with its taskbar entry.
    EXPECT_TRUE(f.Window().isVisible());
    EXPECT_TRUE(f.Window().TaskbarEntry());
    EXPECT_EQ(f.Options().rotation.Position(), -1);
}

// Runs `seen` as each paint event reaches `widget`, before the widget paints.
class PaintSpy : public QObject {
public:
    // The callback usually captures a test's locals by reference, so those must be declared before
    // the spy and outlive it. Qt drops the filter by itself when the spy is destroyed.
    PaintSpy(QWidget* widget, std::function<void()> seen) : seen_(std::move(seen)) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) seen_();
        // False lets the event go on to the widget, which then paints as usual.
        return false;
    }

private:
    std::function<void()> seen_;
};

TEST_F(Windows, TheWindowIsDrawnBeforeTheListIsReadAndTheListRightAfter)
{
    f.images.Write("b.bmp", test::MakeBitmap());
    // Built by hand instead of through f.Start(), so that the spy can be installed between
    // building the program and showing it.
    f.program = std::make_unique<ui::QtProgram>(
        f.toolkit, "Wallturn", app::ProgramServices{*f.profiles, *f.directories, f.desktop, f.clock, f.decoder, "/"});
    auto* list = f.As<QListView>(f.Options().imageList);
    ASSERT_NE(list, nullptr);
    std::vector<int> rowsAtPaints;
    // A list view paints its rows on its viewport, so the paint events must be watched there and
    // not on the list itself.
    const PaintSpy spy(list->viewport(), [&] { rowsAtPaints.push_back(list->model()->rowCount()); });
    EXPECT_EQ(list->model()->rowCount(), 0) << "not read while the window is built";
    EXPECT_EQ(f.Options().rotation.Position(), -1);

    f.program->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window()));
    EXPECT_EQ(list->model()->rowCount(), 2);
    // The position went from -1 to 1 while the selected row is 0, so the two numbers are not
    // interchangeable.
    EXPECT_EQ(f.Options().rotation.Position(), 1);
    EXPECT_EQ(f.Options().imageList.ItemIndex(), 0);
    EXPECT_TRUE(f.WaitForPreview());
    EXPECT_FALSE(f.Options().preview.Picture().Empty());
    EXPECT_FALSE(f.program->Application().TaskbarButtonVisible());
    // The rows are drawn at the next turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rowsAtPaints.empty() && rowsAtPaints.back() == 2; }));
    // The expectation above does not stop the test when it fails, and front() on an empty vector
    // is undefined. A good run records 0 first and 2 last.
    ASSERT_FALSE(rowsAtPaints.empty());
    EXPECT_EQ(rowsAtPaints.front(), 0) << "the window's first drawing comes before the list is read";
    EXPECT_TRUE(f.boxes.empty());
}

// ---- the tray icon ---------------------------------------------------------

// The picture the desktop keys name is handed back to the desktop after the
// window's first drawing, so that the desktop's libraries, loaded for it,
// do not hold the window up; once, with its placement.
TEST_F(Windows, ThePictureIsPutBackAfterTheWindowsFirstDrawing)
{
    // Tile 0 with style 10 is what must come out as Placement::Fill below. The keys are written
    // before the program is built.
    f.WinIni("[Desktop]\nTileWallpaper=0\nWallpaperStyle=10\nwallpaper=" + f.images.WithSlash() + "a.bmp\n");
    f.program = std::make_unique<ui::QtProgram>(
        f.toolkit, "Wallturn", app::ProgramServices{*f.profiles, *f.directories, f.desktop, f.clock, f.decoder, "/"});
    std::vector<std::size_t> putBackAtPaints;
    // Each paint records how many pictures had been put back by then, so the first entry gives the
    // order of the two events.
    const PaintSpy spy(&f.Window(), [&] { putBackAtPaints.push_back(f.desktop.restored.size()); });
    EXPECT_TRUE(f.desktop.restored.empty()) << "not while the window is built";

    f.program->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.desktop.restored.empty(); }));
    ASSERT_FALSE(putBackAtPaints.empty());
    EXPECT_EQ(putBackAtPaints.front(), 0u) << "the window's first drawing comes before the picture is put back";
    // Comparing the whole vector also catches a second restore of the same picture.
    EXPECT_EQ(f.desktop.restored, std::vector<std::string>{f.images.WithSlash() + "a.bmp"});
    EXPECT_EQ(f.desktop.restoredPlacements, std::vector<platform::Placement>{platform::Placement::Fill});
    EXPECT_TRUE(f.desktop.calls.empty()) << "and no change is made";
}

TEST_F(Windows, TrayIconShowsTheProgramIconAndTip)
{
    f.Start();
    const ui::QtTrayIconView& icon = f.program->TrayIcon();
    EXPECT_EQ(icon.ToolTip().toStdString(), "Wallturn");
    EXPECT_FALSE(icon.Icon().isNull());
    EXPECT_TRUE(icon.Shown());
    // Hiding the form's control must reach the Qt icon that stands for it.
    f.Options().trayIcon.SetVisible(false);
    EXPECT_FALSE(icon.Shown());
}

TEST_F(Windows, TrayClickBringsTheHiddenWindowBackWhereItWas)
{
    f.Start();
    f.Window().move(40, 30);
    // Read back after the move instead of assuming 40, 30, since a window manager may place the
    // window a little differently.
    const QPoint place = f.Window().pos();
    f.Click(f.Options().cancelButton);
    ASSERT_FALSE(f.Window().isVisible());
    f.ShowFromTray();
    EXPECT_TRUE(f.Window().isVisible());
    EXPECT_TRUE(f.Window().isActiveWindow());
    EXPECT_EQ(f.Window().pos(), place);
}

struct TrayCase {
    QSystemTrayIcon::ActivationReason reason;
    bool shows;
};

// Windows is a plain fixture shared with the TEST_F tests; the parameter is mixed in here so that
// they need none.
class TrayReports : public Windows, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(TrayReports, OnlyLeftClicksShowTheWindow)
{
    f.Start();
    f.Click(f.Options().cancelButton);
    ASSERT_FALSE(f.Window().isVisible());
    // The report is handed straight to the icon, so no system tray has to deliver a click.
    // Visibility is read without waiting, so the window must be shown within this call.
    f.program->TrayIcon().Activated(GetParam().reason);
    EXPECT_EQ(f.Window().isVisible(), GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayReports, ::testing::Values(
    TrayCase{QSystemTrayIcon::Trigger, true},
    TrayCase{QSystemTrayIcon::DoubleClick, true},
    TrayCase{QSystemTrayIcon::Context, false},
    TrayCase{QSystemTrayIcon::MiddleClick, false}));

TEST_F(Windows, TrayClickOnAShownWindowChangesNothingElse)
{
    f.Start();
    // Focus is put on a control the test can recognise, to show that the click does not reset it.
    f.Options().FocusControl(&f.Options().tileCheckBox);
    f.program->TrayIcon().Activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(f.Window().isVisible());
    EXPECT_EQ(f.Options().ActiveControl(), &f.Options().tileCheckBox);
    EXPECT_TRUE(f.boxes.empty());
}

TEST_F(Windows, SecondStartBringsTheWindowBackAsTheTrayDoes)
{
    f.Start();
    f.Click(f.Options().cancelButton);
    // Called directly, with no second process started.
    f.program->BringBack();
    EXPECT_TRUE(f.Window().isVisible());
}

// ---- the About window ------------------------------------------------------

TEST_F(Windows, AboutOpensOnceWithOkFocusedAndEnterHidesIt)
{
    f.Start();
    EXPECT_FALSE(About().isVisible());
    OpenAbout();
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "OKButton");
    About().move(70, 60);
    const QPoint place = About().pos();
    // Choosing About again only brings the one window to the front.
    f.Window().activateWindow();
    // The main window must really be in front first, or the next wait could succeed on an About
    // window that had never lost its place.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window()));
    OpenAbout();
    EXPECT_EQ(AboutWindowCount(), 1);

    // A QPointer turns null when its object is deleted, which tells hiding from destroying.
    const QPointer<QWidget> window(&About());
    f.Press(Qt::Key_Return);
    EXPECT_FALSE(About().isVisible());
    EXPECT_FALSE(window.isNull()); // hidden, not destroyed
    EXPECT_FALSE(f.program->Application().Terminated());

    OpenAbout();
    // A later showing keeps the place the user gave the window and does not centre it again.
    EXPECT_EQ(About().pos(), place);
}

TEST_F(Windows, AboutWindowIsBuiltWhenFirstChosenCentredAndInFront)
{
    f.Start();
    // Start-up leaves it to the first showing.
    EXPECT_EQ(AboutWindowCount(), 0);
    // OpenAbout() is avoided here because it goes through About(). The count that follows then
    // shows what the menu entry did by itself.
    f.Window().menuBar()->actions()[1]->trigger();
    ASSERT_EQ(AboutWindowCount(), 1);
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("AboutBox")) shown = w;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, &About());
    EXPECT_TRUE(shown->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "OKButton");
    // Placed before it appeared, as a window built at start-up is.
    const QRect screen = shown->screen()->availableGeometry();
    // geometry() leaves the frame out, so rounding alone is allowed for, unlike the main window's
    // test, which measures the frame.
    EXPECT_LE(std::abs(shown->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(shown->geometry().center().y() - screen.center().y()), 1);
}

TEST_F(Windows, AboutOkButtonClickHidesIt)
{
    f.Start();
    OpenAbout();
    QTest::mouseClick(About().ClientArea()->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_FALSE(About().isVisible());
}

TEST_F(Windows, AboutStaysOpenWhenTheOptionsWindowIsHidden)
{
    f.Start();
    OpenAbout();
    // Cancel hides the main window without ending the program, so About has to stay usable alone.
    f.Click(f.Options().cancelButton);
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_TRUE(About().isVisible());
}

TEST_F(Windows, ClosingTheAboutWindowHidesIt)
{
    f.Start();
    OpenAbout();
    About().close(); // as Alt+F4 asks
    EXPECT_FALSE(About().isVisible());
    // Closing the main window does end the program; this window must not share that path.
    EXPECT_FALSE(f.program->Application().Terminated());
}

// ---- minimizing and closing ------------------------------------------------

TEST_F(Windows, MinimizingMinimizesTheApplicationAndGivesItATaskbarEntry)
{
    f.Start();
    OpenAbout();
    f.Window().showMinimized();
    controls::TApplication& application = f.program->Application();
    // Minimizing the main window is carried over to the application, which takes About down with
    // it. The taskbar entry goes to the main window alone.
    EXPECT_TRUE(application.Minimized());
    EXPECT_TRUE(application.TaskbarButtonVisible());
    EXPECT_TRUE(f.Window().TaskbarEntry());
    EXPECT_FALSE(About().TaskbarEntry());
    EXPECT_TRUE(About().isMinimized());
    // The form's own state stays Normal, since it is the application that counts as minimized.
    EXPECT_EQ(f.Options().WindowState(), controls::TWindowState::Normal);

    // The taskbar entry restores both, and stays.
    f.Window().showNormal();
    EXPECT_FALSE(application.Minimized());
    EXPECT_FALSE(About().isMinimized());
    EXPECT_TRUE(About().isVisible());
    EXPECT_TRUE(f.Window().TaskbarEntry());
}

TEST_F(Windows, TrayClickRestoresAMinimizedApplication)
{
    f.Start();
    f.Window().showMinimized();
    // The same click that shows a hidden window must also undo minimizing, for the Qt window and
    // the application's state together.
    f.program->TrayIcon().Activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(f.Window().isMinimized());
    EXPECT_FALSE(f.program->Application().Minimized());
}

TEST_F(Windows, ClosingTheWindowEndsTheProgramAndSavesNothing)
{
    f.Start();
    f.Window().close(); // the close box, the system menu and Alt+F4 alike
    EXPECT_TRUE(f.program->Application().Terminated());
    // Neither the settings file nor the desktop may be touched on this way out.
    EXPECT_FALSE(f.SettingsWritten());
    EXPECT_TRUE(f.desktop.calls.empty());
}

} // namespace
