// The interval spin box: which keys it takes, how it reads its value, the
// arrows with their auto-repeat, and the correction when the focus leaves.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "controls/spin_edit.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

// The interval box of the options window: 1..60, step 1.
class SpinFixture {
protected:
    test::ScriptedToolkit toolkit;
    // Built on the toolkit above, which must therefore be declared first.
    TSpinEdit spin{"SpinEdit1", {384, 188, 49, 22}, toolkit};
};

// ---- keys ----

struct KeyCase {
    const char* name;
    char32_t key;
    // A refused key must also beep once; an accepted one must stay silent.
    bool accepted;
};

class SpinKeys : public SpinFixture, public ::testing::TestWithParam<KeyCase> {};

TEST_P(SpinKeys, AcceptsOrBeeps)
{
    // The "C" locale: its decimal separator is ".".
    EXPECT_EQ(spin.KeyPress(GetParam().key), GetParam().accepted);
    EXPECT_EQ(toolkit.beeps, GetParam().accepted ? 0 : 1);
}

// The control characters tried here pass, so editing keys and shortcuts keep working, with Enter
// (U'\r') as the exception. Delete as 0x7F lies above the printable range and is refused. "$" and
// the hex letters cannot be typed either, although a text such as "$1E" is read as a number once
// it is in the box.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinKeys,
    ::testing::Values(KeyCase{"Zero", U'0', true}, KeyCase{"Nine", U'9', true}, KeyCase{"Plus", U'+', true},
                      KeyCase{"Minus", U'-', true}, KeyCase{"LocaleSeparator", U'.', true},
                      KeyCase{"Backspace", U'\b', true}, KeyCase{"CtrlA", char32_t{0x01}, true},
                      KeyCase{"CtrlV", char32_t{0x16}, true}, KeyCase{"Escape", char32_t{0x1B}, true},
                      KeyCase{"CtrlEnterLineFeed", U'\n', true}, KeyCase{"Enter", U'\r', false},
                      KeyCase{"Letter", U'a', false}, KeyCase{"HexLetter", U'F', false},
                      KeyCase{"Dollar", U'$', false}, KeyCase{"Space", U' ', false},
                      KeyCase{"OtherSeparator", U',', false}, KeyCase{"Delete", char32_t{0x7F}, false},
                      KeyCase{"NonAscii", U'\u00E9', false}),
    [](const auto& row) { return std::string(row.param.name); });

// Switches LC_NUMERIC for one test and puts the previous one back.
class NumericLocale {
public:
    explicit NumericLocale(const char* name)
    {
        // A null name only asks for the current locale and changes nothing.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // Copied into a string because a later setlocale call may overwrite the buffer it
        // returned.
        saved_ = current ? current : "C";
        // A null result means the locale is unknown; the one before it then stays in force.
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    // A copy would put the saved locale back a second time, perhaps in the middle of another test.
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    bool Ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

TEST(SpinKeysLocale, TakesTheDecimalSeparatorOfTheUsersLocale)
{
    test::ScriptedToolkit toolkit;
    // Built before the locale is switched, so the test also shows that the separator is not fixed
    // at construction.
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    // The same locale under its POSIX name and under its Windows name.
    std::optional<NumericLocale> german;
    // The second name is tried only when the first failed. emplace destroys the old guard before
    // it builds the new one, so the new guard again saves the original locale.
    for (const char* name : {"de_DE.UTF-8", "German_Germany.1252"})
        if (!german || !german->Ok()) german.emplace(name);
    if (!german->Ok()) GTEST_SKIP() << "no German locale is installed (de_DE.UTF-8)";
    EXPECT_TRUE(spin.KeyPress(U','));
    EXPECT_FALSE(spin.KeyPress(U'.'));
    // Only the full stop beeped; the comma was taken silently.
    EXPECT_EQ(toolkit.beeps, 1);
}

// ---- value ----

struct ValueCase {
    const char* name;
    const char* text;
    std::int32_t value;
};

class SpinValue : public SpinFixture, public ::testing::TestWithParam<ValueCase> {};

TEST_P(SpinValue, ReadsTheTextAsAnInteger)
{
    spin.SetText(GetParam().text);
    EXPECT_EQ(spin.Value(), GetParam().value);
}

// Text that is no integer reads as the minimum, 1: "7 " fails on its trailing space, while the
// leading space of " 7" is allowed. "2147483648" is one above the largest 32-bit value and falls
// back too, but "$FFFFFFFF" is taken as a bit pattern and gives -1. "100" shows that reading does
// not clamp to 60.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinValue,
    ::testing::Values(ValueCase{"Decimal", "15", 15}, ValueCase{"Hex", "$1E", 30}, ValueCase{"HexLower", "$1e", 30},
                      ValueCase{"NoZeroXForm", "0x1E", 1}, ValueCase{"LeadingSpace", " 7", 7},
                      ValueCase{"TrailingSpace", "7 ", 1}, ValueCase{"Empty", "", 1}, ValueCase{"Letters", "abc", 1},
                      ValueCase{"Negative", "-3", -3}, ValueCase{"Plus", "+8", 8}, ValueCase{"AboveMax", "100", 100},
                      ValueCase{"Overflow", "2147483648", 1}, ValueCase{"HexAllOnes", "$FFFFFFFF", -1},
                      ValueCase{"Fraction", "1.5", 1}, ValueCase{"SignOnly", "-", 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SpinValueFallback, IsTheCurrentMinimum)
{
    test::ScriptedToolkit toolkit;
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    // Moved away from the default so that a fallback fixed at 1 would fail.
    spin.MinValue = 5;
    spin.SetText("x");
    EXPECT_EQ(spin.Value(), 5);
}

// The bounds apply to the arrows and to leaving the box, not to values the program sets, whether
// as text or as a number.
TEST(SpinSetByProgram, IsNotClamped)
{
    test::ScriptedToolkit toolkit;
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    spin.SetText("100");
    EXPECT_EQ(spin.Text(), "100");
    spin.SetValue(-4);
    EXPECT_EQ(spin.Text(), "-4");
}

// ---- arrows ----

struct ArrowCase {
    const char* name;
    const char* typed;
    // True presses the up arrow, false the down arrow.
    bool up;
    const char* result;
};

class SpinArrows : public SpinFixture, public ::testing::TestWithParam<ArrowCase> {};

TEST_P(SpinArrows, StepClampedAndPutInByProgram)
{
    const ArrowCase& c = GetParam();
    // Enters the text as the user would, which sets the Modified flag that SetText and SetValue do
    // not set.
    spin.UserEdit(c.typed);
    if (c.up) spin.StepUp();
    else spin.StepDown();
    EXPECT_EQ(spin.Text(), c.result);
    // A program text clears the flag only when it differs from the typed one.
    EXPECT_EQ(spin.Modified(), std::string(c.result) == c.typed);
}

// A step reads the value, adds or subtracts the increment and then clamps. So "75" down is 74 and
// ends at 60, "-3" down is -4 and ends at 1, and "abc" reads as 1 and goes up to 2. The result is
// written in plain decimal: "$1E" is 30 and becomes "31", and " 7" loses its space.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpinArrows,
    ::testing::Values(ArrowCase{"UpAtMax", "60", true, "60"}, ArrowCase{"UpFromLetters", "abc", true, "2"},
                      ArrowCase{"DownAtMin", "1", false, "1"}, ArrowCase{"UpAboveMax", "100", true, "60"},
                      ArrowCase{"DownAboveMax", "75", false, "60"}, ArrowCase{"Up", "15", true, "16"},
                      ArrowCase{"Down", "15", false, "14"}, ArrowCase{"UpFromZero", "0", true, "1"},
                      ArrowCase{"DownFromNegative", "-3", false, "1"}, ArrowCase{"UpFromHex", "$1E", true, "31"},
                      ArrowCase{"DownFromSpaced", " 7", false, "6"}, ArrowCase{"UpFromEmpty", "", true, "2"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SpinArrowIncrement, StepsByIncrementWithinTheBounds)
{
    test::ScriptedToolkit toolkit;
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    spin.Increment = 5;
    spin.SetText("58");
    spin.StepUp();
    // 58 + 5 is 63, cut to the maximum; below, 3 - 5 is -2, raised to the minimum.
    EXPECT_EQ(spin.Text(), "60");
    spin.SetText("3");
    spin.StepDown();
    EXPECT_EQ(spin.Text(), "1");
}

// 2147483640 + 10 exceeds the largest 32-bit value by 3, so the sum has to be formed in a wider
// type or checked beforehand. Signed overflow would be undefined behaviour, and a wrapped sum
// would land at the opposite bound. Stepping down from three above the smallest value tests the
// same at the other end.
TEST(SpinArrowIncrement, DoesNotWrapAtTheEndsOfTheIntegerRange)
{
    test::ScriptedToolkit toolkit;
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    spin.MinValue = std::numeric_limits<std::int32_t>::min();
    spin.MaxValue = std::numeric_limits<std::int32_t>::max();
    spin.Increment = 10;
    spin.SetText("2147483640");
    spin.StepUp();
    EXPECT_EQ(spin.Text(), "2147483647");
    spin.SetValue(std::numeric_limits<std::int32_t>::min() + 3);
    spin.StepDown();
    EXPECT_EQ(spin.Value(), std::numeric_limits<std::int32_t>::min());
}

// ---- auto-repeat ----

class SpinRepeat : public SpinFixture, public ::testing::Test {
protected:
    SpinRepeat()
    {
        // Set before the handler is connected, so this first change is not recorded in `steps`.
        spin.SetText("1");
        // Notes the toolkit's time and the new text at each change, which lets a test compare the
        // whole rhythm at once.
        changed = spin.Changed.Connect([this] { steps.emplace_back(toolkit.NowMs(), spin.Text()); });
    }
    std::vector<std::pair<long long, std::string>> steps;
    controls::Signal<>::Connection changed;
};

TEST_F(SpinRepeat, StepsAtOnceThenAfter400ThenEvery100)
{
    spin.ArrowPressed(true);
    toolkit.Advance(399);
    EXPECT_EQ(steps.size(), 1u) << "no repeat before 400 ms";
    // 399 + 251 is 650, so the repeats at 400, 500 and 600 have run and the one due at 700 has
    // not.
    toolkit.Advance(251); // to 650 ms
    spin.ArrowReleased();
    // Time after the release must add no step.
    toolkit.Advance(1000);
    const std::vector<std::pair<long long, std::string>> expected{{0, "2"}, {400, "3"}, {500, "4"}, {600, "5"}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(toolkit.RunningTimers(), 0);
}

// The second press comes at 600 and steps down at once. Its first repeat is due at 600 + 400 =
// 1000, and the next would fall at 1100, after the release at 1050. If the short delay were still
// in force, steps would already appear at 700.
TEST_F(SpinRepeat, RestartsWithTheLongDelayOnTheNextPress)
{
    spin.ArrowPressed(true);
    toolkit.Advance(550); // steps at 0, 400, 500
    spin.ArrowReleased();
    toolkit.Advance(50); // 600
    spin.ArrowPressed(false);
    toolkit.Advance(450); // 1050
    spin.ArrowReleased();
    const std::vector<std::pair<long long, std::string>> expected{
        {0, "2"}, {400, "3"}, {500, "4"}, {600, "3"}, {1000, "2"}};
    EXPECT_EQ(steps, expected);
}

TEST_F(SpinRepeat, HoldingAtTheBoundChangesNothingMore)
{
    spin.SetText("58");
    // Drops the entry that SetText("58") has just recorded.
    steps.clear();
    spin.ArrowPressed(true);
    toolkit.Advance(2000);
    spin.ArrowReleased();
    // After 400 ms the arrow is still held, but the clamped result is "60" again, and an unchanged
    // text raises no Changed.
    const std::vector<std::pair<long long, std::string>> expected{{0, "59"}, {400, "60"}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(spin.Text(), "60");
}

// ---- leaving the box ----

struct ExitCase {
    const char* name;
    const char* typed;
    const char* afterExit;
};

class SpinExit : public SpinFixture, public ::testing::TestWithParam<ExitCase> {};

TEST_P(SpinExit, HandlerSeesTheTypedTextThenTheBoxCorrectsIt)
{
    const ExitCase& c = GetParam();
    spin.UserEdit(c.typed);
    std::string seen;
    // Runs inside DoExit before the correction, so it reads what the user typed and not the
    // clamped text.
    spin.OnExit = [&](controls::TObject*) { seen = spin.Text(); };
    spin.DoExit();
    EXPECT_EQ(seen, c.typed);
    EXPECT_EQ(spin.Text(), c.afterExit);
    // As with the arrows, a corrected text clears the flag, and a text left alone keeps it.
    EXPECT_EQ(spin.Modified(), std::string(c.afterExit) == c.typed);
}

// Only a readable value outside 1..60 is replaced: "$FF" is 255 and becomes "60". " 7" is in range
// and keeps its space. "7 ", "0x1E" and the empty text are not integers and stay as typed, though
// Value() would report the minimum for them.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinExit,
    ::testing::Values(ExitCase{"Zero", "0", "1"}, ExitCase{"AboveMax", "75", "60"}, ExitCase{"Negative", "-3", "1"},
                      ExitCase{"InRange", "30", "30"}, ExitCase{"HexAboveMax", "$FF", "60"},
                      ExitCase{"NotAnInteger", "abc", "abc"}, ExitCase{"SpacedInRange", " 7", " 7"},
                      ExitCase{"TrailingSpace", "7 ", "7 "}, ExitCase{"ZeroXForm", "0x1E", "0x1E"},
                      ExitCase{"Empty", "", ""}, ExitCase{"Hundred", "100", "60"}),
    [](const auto& row) { return std::string(row.param.name); });

// The exception leaves DoExit before the correction is reached, so the text and its flag stay as
// the user left them.
TEST(SpinExitFailure, AFailingHandlerLeavesTheTextUncorrected)
{
    test::ScriptedToolkit toolkit;
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    spin.UserEdit("75");
    spin.OnExit = [](controls::TObject*) { throw std::runtime_error("'75x' is not a valid integer value"); };
    EXPECT_THROW(spin.DoExit(), std::runtime_error);
    EXPECT_EQ(spin.Text(), "75");
    EXPECT_TRUE(spin.Modified());
}

// The correction belongs to the box itself and does not depend on a bound OnExit.
TEST(SpinExitNoHandler, StillCorrects)
{
    test::ScriptedToolkit toolkit;
    TSpinEdit spin("SpinEdit1", {}, toolkit);
    spin.UserEdit("0");
    spin.DoExit();
    EXPECT_EQ(spin.Text(), "1");
}

} // namespace
} // namespace wallturn::controls
