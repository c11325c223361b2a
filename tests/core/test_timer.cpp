// The one-minute tick: the countdown, the change in order or at random, and
// the wallpaper call it makes, on a catalogue built from a real directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "rotation_fixture.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

using wallturn::core::Order;
using enum wallturn::core::Order;

class Tick : public wallturn::test::RotationFixture {
protected:
    // A catalogue of `names` with `current` looked up in it, and the countdown
    // and order set as the settings would.
    void Start(const Names& names, const std::string& current, int interval, int countdown, Order order)
    {
        // The files have to exist before Fill, which reads the directory. Nothing is removed here,
        // so a second Start in one test adds to the folder the first one left.
        for (const std::string& name : names)
            dir.Write(name);
        Fill(Folder(), current);
        rotation.SetInterval(interval);
        rotation.CountDownFrom(countdown);
        rotation.SetOrder(order);
    }

    void TickOnce() { rotation.Tick(); }
    std::string PathOf(const std::string& name) const { return Folder() + name; }
    // Counts the recorded wallpaper calls, so a change that fails before the call is not counted.
    std::size_t Changes() const { return desktop.calls.size(); }
};

// In alphabetical order, so an entry's position, counted from 1, is its index here plus one.
const Names ThreeImages{"a.bmp", "b.bmp", "c.bmp"};

TEST_F(Tick, InOrderGoesOnFromTheCurrentImageAndWrapsAround)
{
    // Interval and countdown of 1 make every tick due. b.bmp is position 2, so the ticks give 3,
    // then wrap to 1, 2 and 3.
    Start(ThreeImages, "b.bmp", 1, 1, InOrder);
    const std::vector<int> positions{3, 1, 2, 3};
    const Names shown{"c.bmp", "a.bmp", "b.bmp", "c.bmp"};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        TickOnce();
        EXPECT_EQ(rotation.Position(), positions[i]) << "tick " << i + 1;
        EXPECT_EQ(rotation.CurrentFile(), shown[i]) << "tick " << i + 1;
        ASSERT_EQ(Changes(), i + 1);
        EXPECT_EQ(desktop.calls.back(), PathOf(shown[i]));
    }
    EXPECT_EQ(DesktopKey("wallpaper"), PathOf("c.bmp"));
    EXPECT_EQ(list.ItemIndex(), 1) << "the tick never moves the list's selection";
}

TEST_F(Tick, CurrentImageNotFoundStartsWithTheFirstEntry)
{
    Start(ThreeImages, "gone.bmp", 1, 1, InOrder);
    // Position 0 means a catalogue without the current file, so the next one in order is 1. No
    // catalogue at all gives -1.
    ASSERT_EQ(rotation.Position(), 0);
    TickOnce();
    TickOnce();
    EXPECT_EQ(desktop.calls, (Names{PathOf("a.bmp"), PathOf("b.bmp")}));
}

TEST_F(Tick, PickingAnEntryDoesNotMoveTheRotation)
{
    Start(ThreeImages, "b.bmp", 1, 1, InOrder);
    list.OnClick = [this](wallturn::controls::TObject*) { rotation.ChooseListedPicture(list.Item(list.ItemIndex())); };
    list.UserSelect(0);
    // Shows that the click handler ran; without it the tick below would reach c.bmp with nothing
    // picked.
    ASSERT_EQ(rotation.CurrentFile(), "a.bmp");

    TickOnce();
    EXPECT_EQ(rotation.CurrentFile(), "c.bmp") << "goes on from position 2, not from the picked entry";
    EXPECT_EQ(list.ItemIndex(), 0);
}

TEST_F(Tick, AFileDeletedAfterTheFillStaysInTheRotation)
{
    Start(ThreeImages, "b.bmp", 1, 1, InOrder);
    // Removed after Fill has read the names: the tick goes by those names and still passes on the
    // path of the missing file.
    fs::remove(dir.Path() / "c.bmp");
    TickOnce();
    EXPECT_EQ(desktop.calls, Names{PathOf("c.bmp")});
}

struct CountdownCase {
    const char* label;
    int interval;
    int countdown;
    int ticks;
    std::set<int> changingTicks;
    int countdownAfter;
};

// GoogleTest finds this overload by its argument type and uses it in failure messages in place of
// the struct's raw bytes.
void PrintTo(const CountdownCase& c, std::ostream* os)
{
    *os << "interval " << c.interval << ", countdown " << c.countdown;
}

class Countdown : public Tick, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, ChangesWhenItIsDue)
{
    const CountdownCase& c = GetParam();
    Start(ThreeImages, "a.bmp", c.interval, c.countdown, InOrder);
    std::set<int> changed;
    for (int tick = 1; tick <= c.ticks; ++tick) {
        const std::size_t before = Changes();
        TickOnce();
        if (Changes() != before) changed.insert(tick);
    }
    EXPECT_EQ(changed, c.changingTicks);
    EXPECT_EQ(rotation.MinutesLeft(), c.countdownAfter);
}

// Each tick takes one off, and a change at zero or below resets the countdown to the interval. For
// every_third, 2 reaches 0 at tick 2, restarts at 3, is due again at ticks 5 and 8, and tick 9
// leaves 2. A zero interval goes to -1 and back to 0 each time.
INSTANTIATE_TEST_SUITE_P(Intervals, Countdown, ::testing::Values(
    CountdownCase{"every_tick", 1, 1, 4, {1, 2, 3, 4}, 1},
    CountdownCase{"every_third", 3, 2, 9, {2, 5, 8}, 2},
    // The interval was 15 with 10 ticks left when the user set 5.
    CountdownCase{"new_interval_from_the_next_change", 5, 10, 20, {10, 15, 20}, 5},
    CountdownCase{"above_sixty_unchanged", 70, 2, 3, {2}, 69},
    // At or below zero the countdown is always due.
    CountdownCase{"zero_interval", 0, 0, 3, {1, 2, 3}, 0},
    CountdownCase{"negative_interval", -5, -5, 3, {1, 2, 3}, -5}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(Tick, OneFileIsAppliedAgainOnEveryChange)
{
    for (const Order order : {InOrder, AtRandom}) {
        Start({"only.bmp"}, "only.bmp", 1, 1, order);
        // Drops the first order's calls, or the second round would find six instead of three.
        desktop.calls.clear();
        for (int tick = 0; tick < 3; ++tick) {
            TickOnce();
            EXPECT_EQ(rotation.Position(), 1) << "order " << static_cast<int>(order);
        }
        EXPECT_EQ(desktop.calls, Names(3, PathOf("only.bmp"))) << "order " << static_cast<int>(order);
    }
}

TEST_F(Tick, RandomChangesFollowTheGenerator)
{
    const Names images{"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"};
    Start(images, "c.bmp", 2, 2, AtRandom);
    std::uint32_t state = 0x2468ACE1u;
    rotation.Random().Seed(state);

    std::set<int> drawn;
    for (int tick = 1; tick <= 20; ++tick) {
        TickOnce();
        // With an interval of 2 the even ticks change, so tick 5 must still show the 2 changes of
        // ticks 2 and 4.
        if (tick % 2 != 0) {
            EXPECT_EQ(Changes(), static_cast<std::size_t>(tick / 2)) << "no draw before the countdown is due";
            continue;
        }
        // Unsigned arithmetic wraps at 2^32. The first state after the seed is 0x1E376466, about
        // 0.118 of 2^32; times 5 images that is 0.59, so r is 0 and a.bmp comes up at position 1.
        state = state * 134775813u + 1u;
        // The product needs 64 bits: its upper half is the index, from 0 to 4.
        const auto r = static_cast<int>((static_cast<std::uint64_t>(state) * images.size()) >> 32);
        drawn.insert(r);
        EXPECT_EQ(rotation.Position(), r + 1) << "tick " << tick;
        EXPECT_EQ(rotation.CurrentFile(), images[static_cast<std::size_t>(r)]);
        EXPECT_EQ(desktop.calls.back(), PathOf(images[static_cast<std::size_t>(r)]));
    }
    EXPECT_EQ(rotation.Random().State(), state) << "one draw per change, none in between";
    EXPECT_GT(drawn.size(), 2u) << "the seed should spread the draws";
}

TEST_F(Tick, WithoutACatalogueTheCountdownStandsStill)
{
    Start({"notes.txt"}, "a.bmp", 5, 3, InOrder);
    ASSERT_EQ(rotation.Position(), -1);
    for (int tick = 0; tick < 5; ++tick)
        TickOnce();
    // Five ticks would have used up a countdown of 3 had it been running.
    EXPECT_EQ(rotation.MinutesLeft(), 3);
    EXPECT_TRUE(desktop.calls.empty());

    // Once images are found the countdown goes on from where it stood.
    dir.Write("a.bmp");
    // Fill alone, as Start would set the countdown again. From 3 the ticks go to 2, 1 and 0, so
    // the third one changes.
    Fill(Folder(), "a.bmp");
    TickOnce();
    TickOnce();
    EXPECT_TRUE(desktop.calls.empty());
    TickOnce();
    EXPECT_EQ(desktop.calls, Names{PathOf("a.bmp")});
}

TEST_F(Tick, RandomWithoutSelectionWaitsForOne)
{
    Start(ThreeImages, "b.bmp", 4, 1, AtRandom);
    // The random order needs a selected list entry: without one a due tick neither draws nor
    // resets the countdown.
    list.SetItemIndex(-1);
    const std::uint32_t state = rotation.Random().State();

    TickOnce();
    TickOnce();
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(rotation.Random().State(), state) << "nothing drawn";
    EXPECT_EQ(rotation.Position(), 2);

    list.UserSelect(0);
    TickOnce();
    EXPECT_EQ(Changes(), 1u) << "the countdown was still due";
    EXPECT_EQ(rotation.MinutesLeft(), 4);
}

TEST_F(Tick, UnknownOrderChangesNothingUntilAnOrderIsChosen)
{
    Start(ThreeImages, "b.bmp", 4, 1, InOrder);
    // An order of neither kind, as a settings file may hold it.
    settings.Write("wallturn.ini", "[Settings]\nScrollTime=4\nRandom=2\n");
    // Replaces the order given to Start. The stored 2 is kept as it is, not turned into one of the
    // known orders.
    rotation.ReadSettings();
    ASSERT_EQ(rotation.StoredOrder(), 2);
    TickOnce();
    TickOnce();
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(rotation.Position(), 2);
    EXPECT_EQ(rotation.CurrentFile(), "b.bmp");

    // The countdown ran out on the first tick and was not reset, so choosing an order is enough to
    // make the next tick change.
    rotation.SetOrder(InOrder);
    TickOnce();
    EXPECT_EQ(desktop.calls, Names{PathOf("c.bmp")}) << "the very next tick changes";
    EXPECT_EQ(rotation.MinutesLeft(), 4);
}

TEST_F(Tick, FailedWallpaperWriteKeepsTheNewEntryAndRetriesOnTheNextTick)
{
    Start(ThreeImages, "b.bmp", 4, 1, InOrder);
    profiles.refusedKeys = {"wallpaper"};
    try {
        TickOnce();
        FAIL() << "no error";
    } catch (const wallturn::core::Exception& error) {
        EXPECT_EQ(error.Message(), "Unable to write to WIN.INI");
    }
    // The rotation moves on before it writes, so the refused c.bmp is already the current entry.
    EXPECT_EQ(rotation.Position(), 3);
    EXPECT_EQ(rotation.CurrentFile(), "c.bmp");
    EXPECT_LE(rotation.MinutesLeft(), 0) << "not reset";
    EXPECT_TRUE(desktop.calls.empty()) << "the desktop is not told after a refused write";

    profiles.refusedKeys.clear();
    TickOnce();
    // The next tick goes on from position 3 and wraps to 1; c.bmp itself is not tried again.
    EXPECT_EQ(rotation.Position(), 1);
    EXPECT_EQ(desktop.calls, Names{PathOf("a.bmp")});
    EXPECT_EQ(DesktopKey("wallpaper"), PathOf("a.bmp"));
    EXPECT_EQ(rotation.MinutesLeft(), 4);
}

} // namespace
