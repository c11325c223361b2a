// The non-visual components: the timer and its ticks, the tray icon's mouse
// reports, the open dialog and the menu.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "controls/application.h"
#include "controls/components.h"
#include "core/errors.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

// ---- timer ----

class Timer : public ::testing::Test {
protected:
    // Declared before the application and the timer, which are both given it, so it is built first
    // and destroyed last.
    test::ScriptedToolkit toolkit;
    TApplication app{toolkit, "Wallturn"};
    TTimer timer{toolkit};
    int ticks = 0;

    Timer()
    {
        timer.OnTimer = [this](controls::TObject* s) {
            EXPECT_EQ(s, &timer);
            ++ticks;
        };
    }
};

// A new timer is enabled with an interval of 1000 ms and needs no start call, so 3000 ms of the
// toolkit's scripted time bring three ticks.
TEST_F(Timer, RunsFromItsCreation)
{
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(toolkit.OnlyRunningInterval(), 1000);
    toolkit.Advance(3000);
    EXPECT_EQ(ticks, 3);
}

// The 900 ms already counted are lost when the interval changes: the first tick comes a full 60000
// ms after the call, not 59100.
TEST_F(Timer, ANewIntervalRestartsTheCount)
{
    toolkit.Advance(900);
    timer.SetInterval(60000);
    toolkit.Advance(59999);
    EXPECT_EQ(ticks, 0);
    toolkit.Advance(1);
    EXPECT_EQ(ticks, 1);
    toolkit.Advance(120000);
    EXPECT_EQ(ticks, 3);
}

// Setting a value the timer already has must not restart the count. The two halves of 30000 ms add
// up to one tick; a restart in between would leave none.
TEST_F(Timer, TheSameIntervalOrStateChangesNothing)
{
    timer.SetInterval(60000);
    toolkit.Advance(30000);
    timer.SetInterval(60000);
    timer.SetEnabled(true);
    toolkit.Advance(30000);
    EXPECT_EQ(ticks, 1);
}

// The 500 ms that ran before the stop are not carried over, so after enabling there is still no
// tick at 999 ms.
TEST_F(Timer, DisablingStopsItAndEnablingCountsAFullIntervalAgain)
{
    toolkit.Advance(500);
    timer.SetEnabled(false);
    toolkit.Advance(5000);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(toolkit.RunningTimers(), 0);
    timer.SetEnabled(true);
    toolkit.Advance(999);
    EXPECT_EQ(ticks, 0);
    toolkit.Advance(1);
    EXPECT_EQ(ticks, 1);
}

// A negative interval is stored as 0, and 0 means no running toolkit timer.
TEST_F(Timer, AZeroIntervalStopsIt)
{
    timer.SetInterval(0);
    EXPECT_EQ(toolkit.RunningTimers(), 0);
    timer.SetInterval(-5);
    EXPECT_EQ(timer.Interval(), 0);
    toolkit.Advance(10000);
    EXPECT_EQ(ticks, 0);
}

// The fixture's own timer runs throughout, hence two while the other one lives and one afterwards.
TEST_F(Timer, DestroyingItStopsTheToolkitTimer)
{
    {
        TTimer other(toolkit);
        EXPECT_EQ(toolkit.RunningTimers(), 2);
    }
    EXPECT_EQ(toolkit.RunningTimers(), 1);
}

// Guarded turns the exception into a message box inside the tick, so the tick lasts as long as the
// box is open. Ticks falling due in that time are dropped, not queued; otherwise a handler that
// keeps failing would stack up boxes.
TEST_F(Timer, AFailingTickShowsOneBoxAndLaterTicksWaitForIt)
{
    timer.SetInterval(60000);
    int runs = 0;
    timer.OnTimer = app.Guarded([&](controls::TObject*) {
        ++runs;
        throw core::EInOutError(3);
    });
    // While the box is open, five more minutes pass.
    int boxesOpenAtOnce = 0, open = 0;
    // Plays the time during which the box is open. Only the first box lets minutes pass, so the
    // second tick ends at once; the highest value of open shows whether boxes ever overlapped.
    toolkit.whileBoxOpen = [&](const MessageBoxRequest&) {
        boxesOpenAtOnce = std::max(boxesOpenAtOnce, ++open);
        if (toolkit.messageBoxes.size() == 1) toolkit.Advance(5 * 60000);
        --open;
    };
    toolkit.Advance(60000);
    EXPECT_EQ(runs, 1) << "ticks that fell due while the box was open were dropped";
    EXPECT_EQ(toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(toolkit.messageBoxes[0].text, core::IOErrorMessage(3) + ".");
    // Once the box is closed the timer goes on.
    toolkit.Advance(60000);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(boxesOpenAtOnce, 1);
}

// The same rule without an error: any box shown by the handler holds the tick open. Ten ticks
// would fall due in the 10000 ms, none of them runs, and the next one comes 1000 ms after the box
// is closed.
TEST_F(Timer, ATickWaitingInAModalBoxDropsTheTicksMeanwhile)
{
    timer.OnTimer = [&](controls::TObject*) {
        ++ticks;
        toolkit.ShowMessageBox({"Wallturn", "waiting", MessageIcon::Information});
    };
    toolkit.whileBoxOpen = [&](const MessageBoxRequest&) {
        if (ticks == 1) toolkit.Advance(10000);
    };
    toolkit.Advance(1000);
    EXPECT_EQ(ticks, 1);
    toolkit.Advance(1000);
    EXPECT_EQ(ticks, 2);
}

// Without Guarded the exception passes out through Advance. The mark that a tick is under way must
// be cleared on that path too, or the second Advance would find the timer blocked.
TEST_F(Timer, AnExceptionLeavingTheTickDoesNotStopLaterTicks)
{
    timer.OnTimer = [&](controls::TObject*) {
        ++ticks;
        throw std::runtime_error("unguarded");
    };
    EXPECT_THROW(toolkit.Advance(1000), std::runtime_error);
    EXPECT_THROW(toolkit.Advance(1000), std::runtime_error);
    EXPECT_EQ(ticks, 2);
}

// ---- tray icon ----

struct TrayCase {
    const char* name;
    TrayMouse what;
    int clicks;
    int doubleClicks;
};

class TrayIconMouse : public ::testing::TestWithParam<TrayCase> {};

// Each report raises at most one event: a double click does not count as a click as well, and a
// right click raises neither.
TEST_P(TrayIconMouse, RaisesTheMatchingEvent)
{
    TTrayIcon tray;
    int clicks = 0, doubleClicks = 0;
    tray.OnClick = [&](controls::TObject* s) {
        EXPECT_EQ(s, &tray);
        ++clicks;
    };
    tray.OnDblClick = [&](controls::TObject* s) {
        EXPECT_EQ(s, &tray);
        ++doubleClicks;
    };
    tray.MouseReport(GetParam().what);
    EXPECT_EQ(clicks, GetParam().clicks);
    EXPECT_EQ(doubleClicks, GetParam().doubleClicks);
}

INSTANTIATE_TEST_SUITE_P(Reports, TrayIconMouse,
                         ::testing::Values(TrayCase{"LeftClick", TrayMouse::LeftClick, 1, 0},
                                           TrayCase{"LeftDoubleClick", TrayMouse::LeftDoubleClick, 0, 1},
                                           TrayCase{"RightClick", TrayMouse::RightClick, 0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// The icon starts hidden, so of the three calls the first and the last are changes and the
// repeated true is not.
TEST(TrayIcon, UnboundEventsAndVisibility)
{
    TTrayIcon tray;
    EXPECT_NO_THROW(tray.MouseReport(TrayMouse::LeftDoubleClick));
    int changes = 0;
    const auto connection = tray.Changed.Connect([&] { ++changes; });
    tray.SetVisible(true);
    tray.SetVisible(true);
    EXPECT_TRUE(tray.Visible());
    tray.SetVisible(false);
    EXPECT_EQ(changes, 2);
}

// Picture and tip are compared separately, each new value giving one change.
TEST(TrayIcon, NewPictureOrTipIsDrawnTheSameIsNot)
{
    TTrayIcon tray;
    int changes = 0;
    const auto connection = tray.Changed.Connect([&] { ++changes; });
    tray.SetIcon("wallturn");
    tray.SetHint("Wallturn");
    EXPECT_EQ(changes, 2);
    tray.SetIcon("wallturn");
    tray.SetHint("Wallturn");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tray.Icon(), "wallturn");
    EXPECT_EQ(tray.Hint(), "Wallturn");
}

// ---- open dialog ----

class OpenDialog : public ::testing::Test {
protected:
    // The file name starts as the pattern, which the dialog shows until a file has been picked; a
    // cancelled dialog leaves it standing.
    OpenDialog()
    {
        dialog.DefaultExt = "BMP";
        dialog.FileName = "*.BMP";
        dialog.Filter = "Windows Bitmaps|*.BMP";
    }
    test::ScriptedToolkit toolkit;
    TOpenDialog dialog{toolkit};
};

// The first answer is a path and the second a cancel. The second request starts from the path just
// picked, which shows that a confirmed answer is written back to FileName.
TEST_F(OpenDialog, AsksWithTheFilterAndTheLastFileName)
{
    toolkit.dialogAnswers = {"/pics/sea.bmp", std::nullopt};
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(toolkit.dialogRequests.size(), 2u);
    EXPECT_EQ(toolkit.dialogRequests[0].filterName, "Windows Bitmaps");
    EXPECT_EQ(toolkit.dialogRequests[0].filterPattern, "*.BMP");
    EXPECT_EQ(toolkit.dialogRequests[0].initialFileName, "*.BMP");
    EXPECT_EQ(toolkit.dialogRequests[1].initialFileName, "/pics/sea.bmp");
    EXPECT_EQ(dialog.FileName, "/pics/sea.bmp") << "a cancelled dialog changes nothing";
}

// The filter is cut at the bars into name and pattern, and whatever follows the first pair is
// ignored. A filter without a bar is all name and gives an empty pattern. Only the requests matter
// here, so the results of Execute are not looked at.
TEST_F(OpenDialog, TakesTheFirstEntryOfALongerFilterAndANameWithoutPattern)
{
    dialog.Filter = "Bitmaps|*.BMP|All files|*";
    dialog.Execute();
    dialog.Filter = "Bitmaps";
    dialog.Execute();
    EXPECT_EQ(toolkit.dialogRequests[0].filterPattern, "*.BMP");
    EXPECT_EQ(toolkit.dialogRequests[1].filterName, "Bitmaps");
    EXPECT_EQ(toolkit.dialogRequests[1].filterPattern, "");
}

struct AnswerCase {
    const char* name;
    std::optional<std::string> answer;
    const char* delimiters;
    bool confirmed;
    const char* fileName;
};

// Joins the dialog fixture with a parameter, so the cases start from the same extension, file name
// and filter as the tests above.
class OpenDialogAnswer : public OpenDialog, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(OpenDialogAnswer, StoresThePathWithTheDefaultExtension)
{
    toolkit.dialogAnswers = {GetParam().answer};
    dialog.PathDelimiters = GetParam().delimiters;
    EXPECT_EQ(dialog.Execute(), GetParam().confirmed);
    EXPECT_EQ(dialog.FileName, GetParam().fileName);
}

// A full stop counts as an extension only after the last delimiter. With backslash and colon as
// delimiters, the one in Pics.d belongs to the directory and .BMP is added; with only a slash, the
// same path has no delimiter, so its full stop counts and the path is kept. A trailing full stop
// also counts as an extension, and an empty path is treated as a cancel.
INSTANTIATE_TEST_SUITE_P(
    Answers, OpenDialogAnswer,
    ::testing::Values(AnswerCase{"NoExtension", "/pics/sea", "/", true, "/pics/sea.BMP"},
                      AnswerCase{"WithExtension", "/pics/sea.bmp", "/", true, "/pics/sea.bmp"},
                      AnswerCase{"OtherExtension", "/pics/sea.txt", "/", true, "/pics/sea.txt"},
                      AnswerCase{"FullStopInDirectoryOnly", "/pics.d/sea", "/", true, "/pics.d/sea.BMP"},
                      AnswerCase{"TrailingFullStop", "/pics/sea.", "/", true, "/pics/sea."},
                      AnswerCase{"WindowsNoExtension", "C:\\Pics.d\\sea", "\\:", true, "C:\\Pics.d\\sea.BMP"},
                      AnswerCase{"WindowsDriveRelative", "C:sea", "\\:", true, "C:sea.BMP"},
                      AnswerCase{"BackslashIsNoDelimiterHere", "C:\\Pics.d\\sea", "/", true, "C:\\Pics.d\\sea"},
                      AnswerCase{"Cancelled", std::nullopt, "/", false, "*.BMP"},
                      AnswerCase{"EmptyPath", "", "/", false, "*.BMP"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OpenDialog, WithoutDefaultExtensionTheNameIsKept)
{
    dialog.DefaultExt.clear();
    toolkit.dialogAnswers = {"/pics/sea"};
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/pics/sea");
}

// ---- menu ----

TEST(MenuItem, ClickRunsItsHandler)
{
    TMenuItem bar("MainMenu1", "");
    TMenuItem& file = bar.Add("File1", "&File");
    TMenuItem& exit = file.Add("Exit1", "&Exit");
    TMenuItem& about = bar.Add("About1", "&About");
    controls::TObject* sender = nullptr;
    about.OnClick = [&](controls::TObject* s) { sender = s; };
    EXPECT_NO_THROW(exit.Click()); // no handler bound
    about.Click();
    EXPECT_EQ(sender, &about);
    ASSERT_EQ(bar.Items.size(), 2u);
    EXPECT_EQ(bar.Items[0]->Items[0]->Caption, "&Exit");
}

} // namespace
} // namespace wallturn::controls
