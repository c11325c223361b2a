// The timer and its ticks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "controls/application.h"
#include "controls/timer.h"
#include "core/errors.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

// Checks when the timer ticks, using a toolkit whose clock the tests move with Advance. The timer
// starts on creation, and the fixture's handler counts the ticks in `ticks`, which most tests
// compare after moving the clock. Some tests replace that handler with one that fails or opens a
// message box, and there the `whileBoxOpen` hook moves the clock while the box is still up.
class Timer : public ::testing::Test {
protected:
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

TEST_F(Timer, RunsFromItsCreation)
{
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(toolkit.OnlyRunningInterval(), 1000);
    toolkit.Advance(3000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(Timer, ANewIntervalRestartsTheCount)
{
    toolkit.Advance(900);
    // The 900 ms already waited are lost: the first tick comes 60000 ms after this call, not 100.
    timer.SetInterval(60000);
    toolkit.Advance(59999);
    EXPECT_EQ(ticks, 0);
    toolkit.Advance(1);
    EXPECT_EQ(ticks, 1);
    toolkit.Advance(120000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(Timer, TheSameIntervalOrStateChangesNothing)
{
    timer.SetInterval(60000);
    toolkit.Advance(30000);
    // Were this a restart, the 30000 ms already run would be thrown away and no tick would be seen
    // below.
    timer.SetInterval(60000);
    timer.SetEnabled(true);
    toolkit.Advance(30000);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Timer, DisablingStopsItAndEnablingCountsAFullIntervalAgain)
{
    toolkit.Advance(500);
    timer.SetEnabled(false);
    toolkit.Advance(5000);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(toolkit.RunningTimers(), 0);
    // Counts from zero again; the 500 ms that ran before the stop are not credited.
    timer.SetEnabled(true);
    toolkit.Advance(999);
    EXPECT_EQ(ticks, 0);
    toolkit.Advance(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Timer, AZeroIntervalStopsIt)
{
    timer.SetInterval(0);
    EXPECT_EQ(toolkit.RunningTimers(), 0);
    // A negative interval is stored as 0, which means stopped.
    timer.SetInterval(-5);
    EXPECT_EQ(timer.Interval(), 0);
    toolkit.Advance(10000);
    EXPECT_EQ(ticks, 0);
}

TEST_F(Timer, DestroyingItStopsTheToolkitTimer)
{
    {
        TTimer other(toolkit);
        // The fixture's own timer and this one.
        EXPECT_EQ(toolkit.RunningTimers(), 2);
    }
    EXPECT_EQ(toolkit.RunningTimers(), 1);
}

TEST_F(Timer, AFailingTickShowsOneBoxAndLaterTicksWaitForIt)
{
    timer.SetInterval(60000);
    int runs = 0;
    // Guarded catches what the handler throws and shows it in a message box, so Advance returns
    // normally.
    timer.OnTimer = app.Guarded([&](controls::TObject*) {
        ++runs;
        throw core::EInOutError(3);
    });
    // While the box is open, five more minutes pass.
    int boxesOpenAtOnce = 0, open = 0;
    toolkit.whileBoxOpen = [&](const MessageBoxRequest&) {
        boxesOpenAtOnce = std::max(boxesOpenAtOnce, ++open);
        // Only the first box lets time pass. Doing so for each box could nest without end if ticks
        // did get through.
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

TEST_F(Timer, ATickWaitingInAModalBoxDropsTheTicksMeanwhile)
{
    timer.OnTimer = [&](controls::TObject*) {
        ++ticks;
        toolkit.ShowMessageBox({"Wallturn", "waiting", MessageIcon::Information});
    };
    toolkit.whileBoxOpen = [&](const MessageBoxRequest&) {
        // Ten ticks fall due while the first box is open, and none is made up for afterwards.
        if (ticks == 1) toolkit.Advance(10000);
    };
    toolkit.Advance(1000);
    EXPECT_EQ(ticks, 1);
    toolkit.Advance(1000);
    EXPECT_EQ(ticks, 2);
}

TEST_F(Timer, AnExceptionLeavingTheTickDoesNotStopLaterTicks)
{
    timer.OnTimer = [&](controls::TObject*) {
        ++ticks;
        throw std::runtime_error("unguarded");
    };
    // The exception passes through Advance to the caller, yet the timer keeps running and fails
    // again one interval later.
    EXPECT_THROW(toolkit.Advance(1000), std::runtime_error);
    EXPECT_THROW(toolkit.Advance(1000), std::runtime_error);
    EXPECT_EQ(ticks, 2);
}

} // namespace

} // namespace wallturn::controls
