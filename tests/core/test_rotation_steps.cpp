// The user's own steps on the rotation: next and previous picture, pause and
// resume, on a catalogue built from a real directory and the ticks the
// one-minute timer gives.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "rotation_fixture.h"

using Names = std::vector<std::string>;

namespace {

using wallturn::core::Order;
using enum wallturn::core::Order;

const Names FourImages{"a.bmp", "b.bmp", "c.bmp", "d.bmp"};

class RotationSteps : public wallturn::test::RotationFixture {
protected:
    // The files have to be on disk before Fill reads the folder into the catalogue. The countdown
    // begins at the full interval, so with an interval of 5 the fifth tick is the first one due.
    // Calls the desktop has already recorded stay, so a test that starts twice clears them itself.
    void Start(const Names& names, const std::string& current, int interval, Order order)
    {
        for (const std::string& name : names)
            dir.Write(name);
        Fill(Folder(), current);
        rotation.SetInterval(interval);
        rotation.CountDownFrom(interval);
        rotation.SetOrder(order);
    }
    std::string PathOf(const std::string& name) const { return Folder() + name; }
    // The names the desktop was given, in order.
    Names Shown() const
    {
        Names names;
        for (const std::string& path : desktop.calls)
            names.push_back(path.substr(Folder().size()));
        return names;
    }
};

TEST_F(RotationSteps, NextIsADueTickAtOnceAndRestartsTheCountdown)
{
    for (const Order order : {InOrder, AtRandom}) {
        SCOPED_TRACE(static_cast<int>(order));
        // The same start and seed twice: once ticked until due, once Next.
        Start(FourImages, "b.bmp", 5, order);
        // Seeded after Start, so both runs draw from the same state whatever came before.
        rotation.Random().Seed(77);
        // Five ticks use up the interval of 5: four only count down and the fifth changes the
        // picture, hence exactly one call.
        for (int tick = 0; tick < 5; ++tick)
            rotation.Tick();
        const Names ticked = Shown();
        ASSERT_EQ(ticked.size(), 1u);
        const std::uint32_t tickedState = rotation.Random().State();

        // Back to the same place for the second run. The countdown is put at 3, neither due nor
        // the interval, so the 5 found afterwards can only come from Next restarting it.
        desktop.calls.clear();
        Fill(Folder(), "b.bmp");
        rotation.CountDownFrom(3);
        rotation.Random().Seed(77);
        rotation.Next();
        EXPECT_EQ(Shown(), ticked);
        EXPECT_EQ(rotation.Random().State(), tickedState) << "one draw, as the tick makes";
        EXPECT_EQ(rotation.MinutesLeft(), 5) << "the countdown starts again at the interval";
        EXPECT_EQ(DesktopKey("wallpaper"), PathOf(ticked.front()));
        // Start does not clear the record, and the next order's first run must see just its own
        // call.
        desktop.calls.clear();
    }
}

TEST_F(RotationSteps, NextWithNothingToShowDoesNothing)
{
    // A text file is not listed, so the catalogue is empty although the folder is not.
    Start({"notes.txt"}, "a.bmp", 5, InOrder);
    rotation.CountDownFrom(3);
    rotation.Next();
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(rotation.MinutesLeft(), 3);
    EXPECT_FALSE(rotation.Previous());
    EXPECT_EQ(DesktopKey("wallpaper"), "<none>");
}

// One run of steps and what must come of it. The pictures shown include those of Previous, while
// wentBack has one entry for each 'p' only; a Previous that returns false adds to the second list
// but not to the first.
struct PreviousCase {
    const char* label;
    Order order;
    std::string current;
    // RotationSteps: 'n' Next, 'p' Previous, 't' one tick with the interval at 1.
    std::string steps;
    Names shown;                // what the desktop was given, in order
    std::vector<bool> wentBack; // what each Previous returned
};

void PrintTo(const PreviousCase& c, std::ostream* os) { *os << c.label; }

class PreviousPicture : public RotationSteps, public ::testing::WithParamInterface<PreviousCase> {};

TEST_P(PreviousPicture, GoesBackAsFarAsThereIsSomethingBefore)
{
    const PreviousCase& c = GetParam();
    // An interval of 1 makes every tick due, so a 't' changes the picture just as an 'n' does.
    Start(FourImages, c.current, 1, c.order);
    rotation.Random().Seed(21);
    std::vector<bool> wentBack;
    // For example "npp" at random from d.bmp: Next draws c and puts d away, the first Previous
    // shows d and returns true, the second finds nothing and returns false without a call, leaving
    // c, d as shown.
    for (const char step : c.steps) {
        if (step == 'n') rotation.Next();
        if (step == 't') rotation.Tick();
        if (step == 'p') wentBack.push_back(rotation.Previous());
    }
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(wentBack, c.wentBack);
    // A case may show nothing, and back() on an empty list is undefined.
    if (!c.shown.empty()) {
        EXPECT_EQ(rotation.CurrentFile(), c.shown.back());
        EXPECT_EQ(DesktopKey("wallpaper"), PathOf(c.shown.back()));
    }
}

// With seed 21 the draws over four entries are c, b, a, c, c, b, ...
INSTANTIATE_TEST_SUITE_P(Orders, PreviousPicture, ::testing::Values(
    PreviousCase{"in_order_steps_back", InOrder, "c.bmp", "pp", {"b.bmp", "a.bmp"}, {true, true}},
    PreviousCase{"in_order_wraps_to_the_last", InOrder, "a.bmp", "p", {"d.bmp"}, {true}},
    PreviousCase{"in_order_undoes_next", InOrder, "b.bmp", "ntp", {"c.bmp", "d.bmp", "c.bmp"}, {true}},
    // Not found at start: the first entry is current, not yet shown.
    PreviousCase{"in_order_from_a_picture_not_listed", InOrder, "gone.bmp", "p", {"d.bmp"}, {true}},
    PreviousCase{"at_random_nothing_before_the_first_change", AtRandom, "b.bmp", "p", {}, {false}},
    PreviousCase{"at_random_back_through_the_run", AtRandom, "d.bmp", "nntppp",
                 {"c.bmp", "b.bmp", "a.bmp", "b.bmp", "c.bmp", "d.bmp"}, {true, true, true}},
    PreviousCase{"at_random_used_up", AtRandom, "d.bmp", "npp", {"c.bmp", "d.bmp"}, {true, false}},
    // A draw of the picture already shown puts nothing away.
    PreviousCase{"at_random_a_repeat_is_not_a_step", AtRandom, "b.bmp", "nnnnnp",
                 {"c.bmp", "b.bmp", "a.bmp", "c.bmp", "c.bmp", "a.bmp"}, {true}},
    // Back, then Next draws anew and the history goes on from there.
    PreviousCase{"at_random_next_after_going_back", AtRandom, "d.bmp", "npnp",
                 {"c.bmp", "d.bmp", "b.bmp", "d.bmp"}, {true, true}},
    PreviousCase{"at_random_a_picture_not_listed_is_not_gone_back_to", AtRandom, "gone.bmp", "np",
                 {"c.bmp"}, {false}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(RotationSteps, PreviousRestartsTheCountdownAndKeepsThePause)
{
    Start(FourImages, "c.bmp", 7, InOrder);
    // 2 is neither due nor the interval, so the 7 below proves the restart.
    rotation.CountDownFrom(2);
    rotation.Pause();
    ASSERT_TRUE(rotation.Previous());
    EXPECT_EQ(rotation.MinutesLeft(), 7);
    EXPECT_TRUE(rotation.Paused());
    rotation.Next();
    EXPECT_EQ(Shown(), (Names{"b.bmp", "c.bmp"})) << "both change the picture while paused";
    EXPECT_TRUE(rotation.Paused());
}

TEST_F(RotationSteps, ReadingTheFolderAgainForgetsWhatWasShown)
{
    Start(FourImages, "d.bmp", 1, AtRandom);
    rotation.Next();
    rotation.Next();
    // The same files are read again, yet the two steps before can no longer be undone. No seed is
    // needed, as any two draws make two calls.
    Fill(Folder(), "b.bmp");
    EXPECT_FALSE(rotation.Previous());
    EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(RotationSteps, TheHistoryKeepsTheLatestPictures)
{
    Names many;
    for (int i = 0; i < 300; ++i)
        many.push_back("p" + std::to_string(1000 + i) + ".bmp");
    Start(many, "p1000.bmp", 1, AtRandom);
    // 400 steps run past the history's limit, even though a draw that repeats the current picture
    // is not kept.
    for (int step = 0; step < 400; ++step)
        rotation.Next();
    // Copied before going back, because Previous adds its own calls to the same record.
    const Names forward = Shown();
    std::size_t back = 0;
    while (rotation.Previous())
        ++back;
    EXPECT_EQ(back, wallturn::core::Rotation::HistoryLength);
    // Each step back shows the picture before it, skipping repeated draws.
    Names expected;
    std::string current = forward.back();
    // Walks the forward calls from the one before the last. A run ending in a, c, c gives only a
    // for the two c's: the last is the picture on show and the other repeats it. The walk stops at
    // the number of steps back, as older pictures have dropped out of the history.
    for (auto it = forward.rbegin() + 1; it != forward.rend() && expected.size() < back; ++it) {
        if (*it == current) continue;
        expected.push_back(*it);
        current = *it;
    }
    const Names all = Shown();
    EXPECT_EQ(Names(all.begin() + static_cast<std::ptrdiff_t>(forward.size()), all.end()), expected);
}

TEST_F(RotationSteps, PausedThreeMinutesChangeNothingAndTheTickAfterResumeChanges)
{
    for (const Order order : {InOrder, AtRandom}) {
        SCOPED_TRACE(static_cast<int>(order));
        desktop.calls.clear();
        Start(FourImages, "b.bmp", 1, order);
        rotation.Pause();
        // With an interval of 1, each of these ticks would change the picture if the pause did not
        // hold.
        for (int minute = 0; minute < 3; ++minute)
            rotation.Tick();
        EXPECT_TRUE(desktop.calls.empty());
        EXPECT_EQ(rotation.MinutesLeft(), 1) << "the countdown does not run";
        EXPECT_EQ(rotation.CurrentFile(), "b.bmp");

        rotation.Resume();
        rotation.Tick();
        EXPECT_EQ(desktop.calls.size(), 1u);
        rotation.Tick();
        EXPECT_EQ(desktop.calls.size(), 2u);
    }
}

TEST_F(RotationSteps, ResumeGoesOnWithTheCountdownWhereItStood)
{
    Start(FourImages, "a.bmp", 5, InOrder);
    rotation.Tick();
    rotation.Tick();
    rotation.Pause();
    // A second Pause adds nothing: the one Resume below ends both.
    rotation.Pause();
    for (int minute = 0; minute < 10; ++minute)
        rotation.Tick();
    rotation.Resume();
    EXPECT_FALSE(rotation.Paused());
    EXPECT_EQ(rotation.MinutesLeft(), 3);
    // The first two ticks took the countdown from 5 to 3; these two bring it to 1, and the one
    // after them is due.
    rotation.Tick();
    rotation.Tick();
    EXPECT_TRUE(desktop.calls.empty());
    rotation.Tick();
    EXPECT_EQ(Shown(), Names{"b.bmp"});
}

TEST_F(RotationSteps, ARefusedWriteTellsTheDesktopNothingAndTheNextStepTriesAgain)
{
    Start(FourImages, "b.bmp", 4, InOrder);
    rotation.CountDownFrom(2);
    profiles.refusedKeys = {"wallpaper"};
    EXPECT_THROW(rotation.Next(), wallturn::core::Exception);
    EXPECT_THROW(rotation.Previous(), wallturn::core::Exception);
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(rotation.MinutesLeft(), 2) << "not restarted by a step that failed";
    profiles.refusedKeys.clear();
    // c.bmp follows b.bmp, so the refused Next and Previous between them left the place where it
    // was.
    rotation.Next();
    EXPECT_EQ(Shown(), Names{"c.bmp"});
}

} // namespace
