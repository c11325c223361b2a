// Buttons, the check box and the radio group: when their click events come.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons.h"

namespace wallturn::controls {
namespace {

// Drives the button, check box and radio group by direct calls, with no window or toolkit, and
// compares the events they raise with what is expected. Two signals are kept apart: OnClick tells
// the program that something was chosen and passes the control as sender, while Changed asks for a
// redraw. Handlers are bound after the starting state is set wherever that state could raise an
// event itself, so the counters see only the step under test. Rules with several cases stand in
// tables, whose row names become the test names; layout arithmetic is checked as plain numbers.
TEST(BitBtn, ClickRunsTheHandlerWithTheButtonAsSender)
{
    TBitBtn button("BitBtn1", {});
    EXPECT_NO_THROW(button.Click()); // no handler bound
    controls::TObject* sender = nullptr;
    button.OnClick = [&](controls::TObject* s) { sender = s; };
    button.Click();
    EXPECT_EQ(sender, &button);
}

// ---- check box ----

struct CheckCase {
    const char* name;
    std::vector<bool> states; // set one after the other
    int clicks;
    bool finalState;
};

class CheckBoxClicks : public ::testing::TestWithParam<CheckCase> {};

// The handler is bound before the first state is set, and the box starts unchecked, so a leading
// false is no change. Reading Checked() inside the handler shows that the state is stored before
// the event is raised.
TEST_P(CheckBoxClicks, ComeOnEveryChangeOfState)
{
    TCheckBox box("CheckBox1", {});
    std::vector<bool> seen;
    box.OnClick = [&](controls::TObject* s) {
        EXPECT_EQ(s, &box);
        seen.push_back(box.Checked());
    };
    for (bool state : GetParam().states) box.SetChecked(state);
    EXPECT_EQ(static_cast<int>(seen.size()), GetParam().clicks);
    EXPECT_EQ(box.Checked(), GetParam().finalState);
    // The handler sees the new state each time, so the states alternate.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 == 0);
}

// Alternating sets true, false, false, true: the repeated false raises nothing, which leaves three
// clicks, seen as true, false, true.
INSTANTIATE_TEST_SUITE_P(Sequences, CheckBoxClicks,
                         ::testing::Values(CheckCase{"Check", {true}, 1, true},
                                           CheckCase{"CheckTwice", {true, true}, 1, true},
                                           CheckCase{"UncheckWhenUnchecked", {false}, 0, false},
                                           CheckCase{"CheckThenUncheck", {true, false}, 2, false},
                                           CheckCase{"Alternating", {true, false, false, true}, 3, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A toggle by the user goes through the same event as SetChecked, so a handler cannot tell the two
// apart: two toggles give two clicks and end unchecked.
TEST(CheckBox, UserToggleFlipsAndClicksLikeTheProgram)
{
    TCheckBox box("CheckBox1", {});
    int clicks = 0;
    box.OnClick = [&](controls::TObject*) { ++clicks; };
    box.UserToggle();
    EXPECT_TRUE(box.Checked());
    box.UserToggle();
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks, 2);
}

// ---- radio group ----

struct RadioCase {
    const char* name;
    // Index selected before the handler is bound, -1 for none; set is the index then asked for,
    // and index the one expected after clamping.
    int start;
    int set;
    int index;
    bool click;
};

class RadioGroupSelect : public ::testing::TestWithParam<RadioCase> {};

// Clamping comes before the comparison with the selected item. With two items and item 1 selected,
// asking for 5 gives 1 again, so there is no click; from no selection the same 5 does click.
TEST_P(RadioGroupSelect, ClampsAndClicksOnlyOnSelectingAnotherItem)
{
    TRadioGroup group("RadioGroup1", {});
    group.SetItems({"In Order", "Randomly"});
    group.SetItemIndex(GetParam().start);
    int clicks = 0;
    // Starts at -2, which is neither an item nor the -1 of an empty selection, so it cannot pass
    // for an index the handler read.
    int indexSeen = -2;
    group.OnClick = [&](controls::TObject* s) {
        EXPECT_EQ(s, &group);
        ++clicks;
        indexSeen = group.ItemIndex();
    };
    group.SetItemIndex(GetParam().set);
    EXPECT_EQ(group.ItemIndex(), GetParam().index);
    EXPECT_EQ(clicks, GetParam().click ? 1 : 0);
    if (GetParam().click) {
        EXPECT_EQ(indexSeen, GetParam().index);
    }
}

// Anything below zero ends as -1, and reaching -1 is never a click, even when an item was selected
// before. A click needs both a real item and a different one from before.
INSTANTIATE_TEST_SUITE_P(Indexes, RadioGroupSelect,
                         ::testing::Values(RadioCase{"BelowRangeFromNone", -1, -5, -1, false},
                                           RadioCase{"AboveRangeFromNone", -1, 5, 1, true},
                                           RadioCase{"AboveRangeOntoSelected", 1, 5, 1, false},
                                           RadioCase{"SameIndex", 1, 1, 1, false},
                                           RadioCase{"OtherItem", 1, 0, 0, true},
                                           RadioCase{"FirstFromNone", -1, 0, 0, true},
                                           RadioCase{"SecondFromFirst", 0, 1, 1, true},
                                           RadioCase{"ClearFromFirst", 0, -1, -1, false},
                                           RadioCase{"ClearFromSecond", 1, -1, -1, false},
                                           RadioCase{"BelowRangeClears", 1, -5, -1, false},
                                           RadioCase{"ClearWhenNone", -1, -1, -1, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The upper limit follows the current list: with no items even 0 becomes -1, and with three items
// 5 becomes 2. Only the second call selects something, hence one click in all.
TEST(RadioGroup, ClampsToItsOwnItems)
{
    TRadioGroup group("RadioGroup1", {});
    int clicks = 0;
    group.OnClick = [&](controls::TObject*) { ++clicks; };
    group.SetItemIndex(0); // no items: nothing to select
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItems({"a", "b", "c"});
    group.SetItemIndex(5);
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
}

// The selected button must disappear from the screen although the program gets no click, so
// clearing raises Changed alone.
TEST(RadioGroup, ClearingRedrawsWithoutAClick)
{
    TRadioGroup group("RadioGroup1", {});
    group.SetItems({"In Order", "Randomly"});
    group.SetItemIndex(1);
    int redraws = 0, clicks = 0;
    const auto connection = group.Changed.Connect([&] { ++redraws; });
    group.OnClick = [&](controls::TObject*) { ++clicks; };
    group.SetItemIndex(-1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(clicks, 0);
}

// The lists are compared by content: an equal list passed as a new object asks for no redraw,
// while one more entry does.
TEST(RadioGroup, NewItemsAreDrawnAndTheSameItemsAreNot)
{
    TRadioGroup group("RadioGroup1", {});
    int redraws = 0;
    const auto connection = group.Changed.Connect([&] { ++redraws; });
    group.SetItems({"In Order", "Randomly"});
    EXPECT_EQ(redraws, 1);
    group.SetItems({"In Order", "Randomly"});
    EXPECT_EQ(redraws, 1);
    group.SetItems({"In Order", "Randomly", "Never"});
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(group.Items().size(), 3u);
}

// Clearing the selection sends the focus back to item 0, not to the item that was selected last.
// Only an empty group answers -1.
TEST(RadioGroup, FocusGoesToTheSelectedItemOrElseTheFirst)
{
    TRadioGroup group("RadioGroup1", {});
    EXPECT_EQ(group.FocusItem(), -1) << "no items, no button";
    group.SetItems({"a", "b", "c"});
    EXPECT_EQ(group.FocusItem(), 0);
    group.SetItemIndex(2);
    EXPECT_EQ(group.FocusItem(), 2);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.FocusItem(), 0);
}

struct RowsCase {
    const char* name;
    int items;
    int top, height;
    std::vector<TRadioGroup::ItemRow> rows;
};

class RadioGroupRows : public ::testing::TestWithParam<RowsCase> {};

// The items share one text, so the rows can depend on nothing but their number and the room given.
TEST_P(RadioGroupRows, ShareTheRoomEvenlyWithTheRemainderSplitAbove)
{
    TRadioGroup group("RadioGroup1", {});
    group.SetItems(std::vector<std::string>(static_cast<std::size_t>(GetParam().items), "item"));
    const std::vector<TRadioGroup::ItemRow> rows = group.ItemRows(GetParam().top, GetParam().height);
    // Stops the test when the counts differ, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(rows.size(), GetParam().rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].top, GetParam().rows[i].top) << "row " << i;
        EXPECT_EQ(rows[i].height, GetParam().rows[i].height) << "row " << i;
    }
}

// Row height is the room divided by the number of items, rounded down, and half the remainder,
// also rounded down, goes above. Three items in 38 pixels get 12 each with 2 left over, so the
// first row starts at 10 + 1 = 11. Two items in 39 leave 1, whose half is 0, so the first stays at
// 14.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RadioGroupRows,
    ::testing::Values(RowsCase{"TwoItemsEvenRoom", 2, 14, 38, {{14, 19}, {33, 19}}},
                      RowsCase{"TwoItemsOddRoom", 2, 14, 39, {{14, 19}, {33, 19}}},
                      RowsCase{"ThreeItemsRemainderTwo", 3, 10, 38, {{11, 12}, {23, 12}, {35, 12}}},
                      RowsCase{"OneItemFillsTheRoom", 1, 5, 40, {{5, 40}}},
                      RowsCase{"NoItemsNoRows", 0, 5, 40, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- drawn properties -------------------------------------------------------

// Each property a binding draws: set to a new value it is drawn (once), set
// to the value it has it is not.
struct DrawnCase {
    const char* name;
    std::function<std::unique_ptr<TControl>()> make;
    std::function<void(TControl&)> change;
};

class DrawnProperty : public ::testing::TestWithParam<DrawnCase> {};

// The same change is made twice on a fresh control. The first must differ from the value the
// control is created with, or no redraw would be counted, so a new row needs a value other than
// the default.
TEST_P(DrawnProperty, ChangeIsDrawnOnceTheSameValueNot)
{
    const std::unique_ptr<TControl> control = GetParam().make();
    int redraws = 0;
    const auto connection = control->Changed.Connect([&] { ++redraws; });
    GetParam().change(*control);
    EXPECT_EQ(redraws, 1);
    GetParam().change(*control);
    EXPECT_EQ(redraws, 1);
}

// A control with nothing but what every control has.
class PlainControl final : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor&) override {}
};

// Builds a row for control type C. The type has to be named at the call, because a lambda converts
// to the function pointer but C cannot be deduced from it. The cast down to C holds because make
// in the same row creates exactly a C.
template <typename C>
DrawnCase Drawn(const char* name, void (*change)(C&))
{
    return {name, [] { return std::make_unique<C>("Control1", Bounds{}); },
            [change](TControl& c) { change(static_cast<C&>(c)); }};
}

INSTANTIATE_TEST_SUITE_P(
    Controls, DrawnProperty,
    ::testing::Values(Drawn<TBitBtn>("Default", [](TBitBtn& b) { b.SetDefault(true); }),
                      Drawn<TBitBtn>("Glyph", [](TBitBtn& b) { b.SetGlyph("ok"); }),
                      Drawn<TBitBtn>("Margin", [](TBitBtn& b) { b.SetMargin(2); }),
                      Drawn<TLabel>("AutoSize", [](TLabel& l) { l.SetAutoSize(false); }),
                      Drawn<TPanel>("BevelInner", [](TPanel& p) { p.SetBevelInner(TBevel::Lowered); }),
                      Drawn<TPanel>("BevelOuter", [](TPanel& p) { p.SetBevelOuter(TBevel::Lowered); }),
                      Drawn<TResourceImage>("Resource", [](TResourceImage& r) { r.SetResource("about"); }),
                      Drawn<TResourceImage>("Center", [](TResourceImage& r) { r.SetCenter(true); }),
                      Drawn<TRadioGroup>("Items", [](TRadioGroup& g) { g.SetItems({"a", "b"}); }),
                      Drawn<PlainControl>("Caption", [](PlainControl& c) { c.SetCaption("OK"); })),
    [](const auto& row) { return std::string(row.param.name); });

// ---- where the glyph and the caption go ------------------------------------

struct PlacementCase {
    const char* what;
    int width, glyph, caption, margin;
    int glyphLeft, captionLeft;
    // Gap between glyph and caption when they are centred together; a row leaves it out unless the
    // button is scaled.
    int spacing = GlyphSpacing;
};

class GlyphPlacing : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(GlyphPlacing, PutsGlyphAndCaptionWhereTheMarginSays)
{
    const PlacementCase& c = GetParam();
    const GlyphPlacement placed = PlaceGlyphAndCaption(c.width, c.glyph, c.caption, c.margin, c.spacing);
    EXPECT_EQ(placed.glyphLeft, c.glyphLeft);
    EXPECT_EQ(placed.captionLeft, c.captionLeft);
}

// With margin -1 the pair is centred: 16 + 4 + 14 = 34 of 81 pixels, so the glyph is at 47 / 2 =
// 23 and the caption at 23 + 16 + 4 = 43. With a margin the spacing plays no part: margin 2 leaves
// 77 - 18 = 59 pixels, and the caption is at 18 + 45 / 2 = 40. A caption wider than its room
// starts right after the glyph, at 18, rather than overlapping it.
INSTANTIATE_TEST_SUITE_P(Cases, GlyphPlacing, ::testing::Values(
    // 81-pixel buttons of the options window: glyph and caption centred together.
    PlacementCase{"CentredTogether", 81, 16, 14, -1, 23, 43},
    // The same button drawn at twice the size: the spacing doubles too.
    PlacementCase{"CentredTogetherAtTwiceTheSize", 162, 32, 28, -1, 47, 87, 8},
    // The About window's OK: 2 from the edge, "OK" centred in the 59 pixels left.
    PlacementCase{"MarginTwo", 77, 16, 14, 2, 2, 40},
    PlacementCase{"MarginZero", 77, 16, 14, 0, 0, 39},
    PlacementCase{"NoGlyphIgnoresTheMargin", 77, 0, 14, 2, 0, 31},
    PlacementCase{"CaptionWiderThanTheRoom", 30, 16, 40, 2, 2, 18}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) { return std::string(param.param.what); });

// Arrow keys in a one-column group of three, as the Linux build's radio
// buttons take them: the focus moves up or down without wrapping round, and
// the item reached is selected only when the focused one was.
struct ArrowCase {
    const char* name;
    int selected;
    int focused;
    TArrowKey key;
    int focusAfter;
    int selectedAfter;
};

class RadioGroupArrows : public ::testing::TestWithParam<ArrowCase> {};

// KeyArrow is given the focused item and returns the one to focus next, so the caller keeps track
// of the focus. A click is expected exactly when the selection moved.
TEST_P(RadioGroupArrows, MoveTheFocusAndTheSelectionInOneColumn)
{
    TRadioGroup group("RadioGroup1", {});
    group.SetItems({"a", "b", "c"});
    group.SetItemIndex(GetParam().selected);
    int clicks = 0;
    group.OnClick = [&](controls::TObject*) { ++clicks; };
    EXPECT_EQ(group.KeyArrow(GetParam().focused, GetParam().key), GetParam().focusAfter);
    EXPECT_EQ(group.ItemIndex(), GetParam().selectedAfter);
    EXPECT_EQ(clicks, GetParam().selectedAfter != GetParam().selected ? 1 : 0);
}

// In UnselectedFocusMovesTheFocusOnly item 2 is selected and item 0 has the focus: Down moves the
// focus to 1 and leaves 2 selected, without a click. A focus index that is no item, such as 5 of
// three, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Keys, RadioGroupArrows,
    ::testing::Values(ArrowCase{"DownSelectsTheNext", 0, 0, TArrowKey::Down, 1, 1},
                      ArrowCase{"UpSelectsThePrevious", 2, 2, TArrowKey::Up, 1, 1},
                      ArrowCase{"DownAtTheLastStays", 2, 2, TArrowKey::Down, 2, 2},
                      ArrowCase{"UpAtTheFirstStays", 0, 0, TArrowKey::Up, 0, 0},
                      ArrowCase{"LeftFindsNothingInOneColumn", 1, 1, TArrowKey::Left, 1, 1},
                      ArrowCase{"RightFindsNothingInOneColumn", 1, 1, TArrowKey::Right, 1, 1},
                      ArrowCase{"UnselectedFocusMovesTheFocusOnly", 2, 0, TArrowKey::Down, 1, 2},
                      ArrowCase{"NoSelectionMovesTheFocusOnly", -1, 0, TArrowKey::Down, 1, -1},
                      ArrowCase{"FocusOutsideTheItemsStays", 1, 5, TArrowKey::Up, 5, 1}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace wallturn::controls
