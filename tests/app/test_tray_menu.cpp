// The tray icon's menu as the options window fills it: its entries, the
// pause entry naming what it does now, and each entry doing its step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"

namespace wallturn::app {
namespace {

using Names = std::vector<std::string>;

struct TrayMenu : ::testing::Test {
    test::OptionsFixture f;

    TWallturnOptions& StartOnThree() { return f.StartOnThreeInOrder(); }
    Names Shown() const { return f.ShownNames(); }
    // Reads the captions from the menu as it stands at the call, so a renamed pause entry would
    // show its new name.
    static Names Captions(const controls::TTrayIcon& tray)
    {
        Names captions;
        for (const auto& item : tray.PopupMenu->Items)
            captions.push_back(item->Caption);
        return captions;
    }
    // Opens the menu with a right click and chooses the entry at `index`.
    static void Choose(TWallturnOptions& options, std::size_t index)
    {
        // A fatal assertion needs a function that returns void, and it leaves this helper alone:
        // the calling test goes on after it.
        ASSERT_NE(options.trayIcon.PopupMenu, nullptr) << "the icon has a menu";
        // The right click comes first, as it would for a user, so the entry is chosen from the
        // menu as that click leaves it.
        options.trayIcon.MouseReport(controls::TrayMouse::RightClick);
        options.trayIcon.PopupMenu->Items.at(index)->Click();
    }
};

TEST_F(TrayMenu, FiveEntriesAndThePauseEntryFollowsTheRotation)
{
    TWallturnOptions& options = StartOnThree();
    ASSERT_NE(options.trayIcon.PopupMenu, nullptr);
    // This order fixes the numbers passed to Choose in the tests below: 0 is next, 1 previous, 2
    // pause or resume, 3 options and 4 exit. An entry inserted here shifts them.
    EXPECT_EQ(Captions(options.trayIcon),
              (Names{"&Next picture", "&Previous picture", "&Pause", "&Options...", "E&xit"}));
    int changes = 0;
    const auto changed = options.trayIcon.MenuChanged.Connect([&] { ++changes; });

    Choose(options, 2);
    EXPECT_TRUE(options.rotation.Paused());
    EXPECT_EQ(options.trayIcon.Hint(), "Wallturn (paused)");
    EXPECT_EQ(options.pauseMenuItem->Caption, "&Resume");
    EXPECT_EQ(changes, 1) << "a panel's copy of the menu is told";

    // Paused from elsewhere (the command line): the entry follows.
    f.program->Perform(Request::Resume);
    // The caption is checked without opening the menu, so it must change when the rotation does
    // and not wait for the next right click.
    EXPECT_EQ(options.pauseMenuItem->Caption, "&Pause");
    f.program->Perform(Request::Pause);
    options.trayIcon.MouseReport(controls::TrayMouse::RightClick);
    EXPECT_EQ(options.pauseMenuItem->Caption, "&Resume");

    // The same entry as before, now captioned as Resume: what it does follows the state of the
    // rotation, not its place in the menu.
    Choose(options, 2);
    EXPECT_FALSE(options.rotation.Paused());
    EXPECT_EQ(options.pauseMenuItem->Caption, "&Pause");
    // Paused from the menu, resumed and paused by request, and resumed from the menu: four changes
    // of caption. The right clicks in between add none.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(f.desktop.calls.empty()) << "pausing and resuming change no picture";
}

TEST_F(TrayMenu, NextAndPreviousChangeThePicture)
{
    TWallturnOptions& options = StartOnThree();
    Choose(options, 0);
    Choose(options, 0);
    Choose(options, 1);
    // From a.bmp, two steps forward and one back. Each choice changes the picture at once, without
    // a tick of the timer.
    EXPECT_EQ(Shown(), (Names{"b.bmp", "c.bmp", "b.bmp"}));
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());
}

TEST_F(TrayMenu, OptionsBringsTheWindowBackAndTheLeftClickStillDoes)
{
    TWallturnOptions& options = StartOnThree();
    options.okButton.OnClick(&options.okButton); // OK hides it
    ASSERT_FALSE(options.Visible());
    const std::size_t changes = f.desktop.calls.size(); // OK set the wallpaper
    options.trayIcon.MouseReport(controls::TrayMouse::RightClick);
    EXPECT_FALSE(options.Visible()) << "the right click only opens the menu";
    Choose(options, 3);
    EXPECT_TRUE(options.Visible());
    // Bringing the window back must not set the wallpaper again; the count was taken after OK for
    // that reason.
    EXPECT_EQ(f.desktop.calls.size(), changes);

    // Hidden once more, so that the left click has a window to bring back.
    options.okButton.OnClick(&options.okButton);
    ASSERT_FALSE(options.Visible());
    options.trayIcon.MouseReport(controls::TrayMouse::LeftClick);
    EXPECT_TRUE(options.Visible());
}

TEST_F(TrayMenu, ExitEndsTheProgram)
{
    TWallturnOptions& options = StartOnThree();
    // The last entry. It ends in the same terminated state as the Quit request.
    Choose(options, 4);
    EXPECT_TRUE(f.Application().Terminated());
}

} // namespace
} // namespace wallturn::app
