// The tray icon's mouse reports and what it draws.
#include <gtest/gtest.h>

#include <string>

#include "controls/tray_icon.h"

namespace wallturn::controls {
namespace {

// Feeds mouse reports to a tray icon and checks which events come out, then checks which property
// changes are announced. MouseReport turns a click or double click into OnClick or OnDblClick. A
// right click concerns the menu instead: its OnClick runs first, so that it can prepare the items,
// and then PopupRequested asks for it to be drawn. Changed and MenuChanged fire only when a value
// really differs, so listeners do not redraw for nothing.
struct TrayCase {
    const char* name;
    TrayMouse what;
    int clicks;
    int doubleClicks;
};

class TrayIconMouse : public ::testing::TestWithParam<TrayCase> {};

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

// A double click is reported on its own and must not count as a click too. The right click raises
// neither event.
INSTANTIATE_TEST_SUITE_P(Reports, TrayIconMouse,
                         ::testing::Values(TrayCase{"LeftClick", TrayMouse::LeftClick, 1, 0},
                                           TrayCase{"LeftDoubleClick", TrayMouse::LeftDoubleClick, 0, 1},
                                           TrayCase{"RightClick", TrayMouse::RightClick, 0, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TrayIcon, UnboundEventsAndVisibility)
{
    TTrayIcon tray;
    // No handler is bound yet, and the report must simply pass.
    EXPECT_NO_THROW(tray.MouseReport(TrayMouse::LeftDoubleClick));
    int changes = 0;
    const auto connection = tray.Changed.Connect([&] { ++changes; });
    tray.SetVisible(true);
    tray.SetVisible(true);
    EXPECT_TRUE(tray.Visible());
    tray.SetVisible(false);
    // Three calls but two changes: the icon starts hidden, and the second SetVisible(true) repeats
    // the state.
    EXPECT_EQ(changes, 2);
}

TEST(TrayIcon, NewPictureOrTipIsDrawnTheSameIsNot)
{
    TTrayIcon tray;
    int changes = 0;
    const auto connection = tray.Changed.Connect([&] { ++changes; });
    tray.SetIcon("wallturn");
    tray.SetHint("Wallturn");
    // One change for the picture and one for the tip.
    EXPECT_EQ(changes, 2);
    tray.SetIcon("wallturn");
    tray.SetHint("Wallturn");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tray.Icon(), "wallturn");
    EXPECT_EQ(tray.Hint(), "Wallturn");
}

} // namespace

} // namespace wallturn::controls

namespace wallturn::controls {
namespace {

TEST(TrayIconMenu, ARightClickReadiesTheMenuThenAsksForItDrawn)
{
    TTrayIcon tray;
    // Both handlers append to one string, so their order is checked and not just that they ran.
    std::string order;
    const auto requested = tray.PopupRequested.Connect([&] { order += "drawn "; });
    tray.MouseReport(TrayMouse::RightClick);
    EXPECT_EQ(order, "") << "no menu, nothing to draw";

    TMenuItem menu("Menu", "");
    menu.Add("Next", "&Next");
    menu.OnClick = [&](TObject*) { order += "readied "; };
    // The icon is given only a pointer to the menu, which stays owned by the test.
    tray.PopupMenu = &menu;
    tray.MouseReport(TrayMouse::RightClick);
    EXPECT_EQ(order, "readied drawn ");
    tray.MouseReport(TrayMouse::LeftClick);
    tray.MenuOpening(); // a panel's own copy of the menu opens: readied, not drawn here
    // The left click added nothing, and MenuOpening added a single "readied" without "drawn".
    EXPECT_EQ(order, "readied drawn readied ");
}

TEST(TrayIconMenu, ANewCaptionIsToldTheSameIsNot)
{
    TTrayIcon tray;
    TMenuItem menu("Menu", "");
    TMenuItem& pause = menu.Add("Pause", "&Pause");
    tray.PopupMenu = &menu;
    int changes = 0;
    const auto changed = tray.MenuChanged.Connect([&] { ++changes; });
    // The caption must go through the icon for MenuChanged to fire; this one equals the current
    // caption and stays silent.
    tray.SetMenuCaption(pause, "&Pause");
    EXPECT_EQ(changes, 0);
    tray.SetMenuCaption(pause, "&Resume");
    EXPECT_EQ(pause.Caption, "&Resume");
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace wallturn::controls
