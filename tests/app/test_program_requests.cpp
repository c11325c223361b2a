// What a later start asks of the running program (the command line), as the
// program carries it out: each request through the options window's own
// handler, the tray icon's tip while paused, and a start that stays hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "support/bitmap_files.h"

namespace wallturn::app {
namespace {

using Names = std::vector<std::string>;

struct Requests : ::testing::Test {
    test::OptionsFixture f;

    // Starts on a.bmp with b.bmp and c.bmp after it, the basis of the sequences expected below:
    // the first Next gives b.bmp.
    TWallturnOptions& StartOnThree() { return f.StartOnThreeInOrder(); }
    // Names the pictures handed to the desktop since the start, oldest first. Starting adds none,
    // so the list holds just what the requests and ticks changed.
    Names Shown() const { return f.ShownNames(); }
    // Calls the timer's handler directly, so a minute passes without waiting for one.
    void Tick(TWallturnOptions& options) { options.minuteTimer.OnTimer(&options.minuteTimer); }
};

TEST_F(Requests, EachStepOfTheRotationAndTheTip)
{
    TWallturnOptions& options = StartOnThree();
    ASSERT_EQ(options.trayIcon.Hint(), "Wallturn");

    // From a.bmp: forward to b.bmp, forward to c.bmp, back to b.bmp.
    f.program->Perform(Request::Next);
    f.program->Perform(Request::Next);
    f.program->Perform(Request::Previous);
    EXPECT_EQ(Shown(), (Names{"b.bmp", "c.bmp", "b.bmp"}));

    f.program->Perform(Request::Pause);
    EXPECT_TRUE(options.rotation.Paused());
    EXPECT_EQ(options.trayIcon.Hint(), "Wallturn (paused)");
    for (int minute = 0; minute < 3; ++minute)
        Tick(options);
    // The three are those of the requests above. After resuming, a single tick is enough to change
    // the picture, so three ticks would have shown if the pause let them through.
    EXPECT_EQ(Shown().size(), 3u) << "no tick changes the picture while paused";

    f.program->Perform(Request::TogglePause);
    EXPECT_FALSE(options.rotation.Paused());
    EXPECT_EQ(options.trayIcon.Hint(), "Wallturn");
    Tick(options);
    EXPECT_EQ(Shown().back(), "c.bmp");

    f.program->Perform(Request::TogglePause);
    EXPECT_TRUE(options.rotation.Paused());
    f.program->Perform(Request::Resume);
    // Asked twice on purpose: unlike TogglePause, Resume on a running rotation must leave it
    // running.
    f.program->Perform(Request::Resume);
    EXPECT_FALSE(options.rotation.Paused());
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());
    EXPECT_FALSE(f.Application().Terminated());
}

TEST_F(Requests, TheTipTellsAFailedChangeWhilePaused)
{
    EXPECT_EQ(WallpaperTip::Text(platform::WallpaperOutcome::Failed, true),
              "Wallturn (paused): the last wallpaper change failed");
    EXPECT_EQ(WallpaperTip::Text(platform::WallpaperOutcome::Shown, true), "Wallturn (paused)");
    // The paused and failed text is the longest of those tested here, at 51 characters. Adding to
    // its wording uses up the remaining 12.
    EXPECT_LE(WallpaperTip::Text(platform::WallpaperOutcome::Failed, true).size(), 63u)
        << "what Windows' tip holds";
}

TEST_F(Requests, ARefusedWriteIsToldInTheErrorBoxAndTheProgramGoesOn)
{
    TWallturnOptions& options = StartOnThree();
    // Refused after the start, so the rotation stands on a.bmp and the step to b.bmp is the one
    // that fails. The key is written before the desktop is asked, so the desktop records no call.
    f.profiles.refusedKeys = {"wallpaper"};
    f.program->Perform(Request::Next);
    EXPECT_EQ(f.LastBoxText(), "Unable to write to WIN.INI.");
    EXPECT_TRUE(f.desktop.calls.empty());
    f.profiles.refusedKeys.clear();
    f.program->Perform(Request::Next);
    // The failed step still moved the rotation on to b.bmp, so the second Next gives c.bmp and
    // doesn't try b.bmp again.
    EXPECT_EQ(Shown(), Names{"c.bmp"}) << "the rotation went on from the entry that failed";
    EXPECT_FALSE(f.Application().Terminated());
    EXPECT_FALSE(options.rotation.Paused());
}

TEST_F(Requests, QuitEndsTheProgramAsExitDoes)
{
    StartOnThree();
    // Quit marks the application as terminated and returns; the window objects remain until the
    // fixture drops the program.
    f.program->Perform(Request::Quit);
    EXPECT_TRUE(f.Application().Terminated());
}

TEST_F(Requests, ShowBringsTheWindowBackAndHelloDoesNothing)
{
    TWallturnOptions& options = StartOnThree();
    options.okButton.OnClick(&options.okButton); // OK hides it
    ASSERT_FALSE(options.Visible());
    // Counted after OK, which sets the wallpaper itself; otherwise that change would be blamed on
    // Hello.
    const std::size_t changes = f.desktop.calls.size();
    f.program->Perform(Request::Hello);
    EXPECT_FALSE(options.Visible());
    EXPECT_EQ(f.desktop.calls.size(), changes);
    f.program->Perform(Request::Show);
    EXPECT_TRUE(options.Visible());
}

TEST_F(Requests, AHiddenStartRunsStartUpWithoutShowingTheWindow)
{
    for (const char* name : {"a.bmp", "b.bmp"})
        f.images.Write(name, test::MakeBitmap());
    f.Wallpaper("b.bmp");
    // As under a binding that reports the window's first drawing, which
    // never comes for a window that is not shown.
    f.noWindows.drawnLater = true;
    // The program is built here and not by a start helper of the fixture, so that drawnLater is
    // set before the windows are made and StayHidden takes the place of showing them.
    f.program = std::make_unique<Program>(
        f.toolkit, f.noWindows, "Wallturn",
        ProgramServices{f.profiles, *f.directories, f.desktop, f.clock, f.decoder, "/"});
    f.program->StayHidden();
    TWallturnOptions& options = f.program->Options();
    EXPECT_FALSE(options.Visible());
    EXPECT_EQ(options.rotation.Catalogue(), (Names{"a.bmp", "b.bmp"}));
    // The wallpaper set above, b.bmp, is the second of the two entries. That it was found shows
    // that start-up ran in full though no drawing was ever reported.
    EXPECT_EQ(options.rotation.Position(), 2);
    EXPECT_TRUE(options.trayIcon.Visible());
}

} // namespace
} // namespace wallturn::app
