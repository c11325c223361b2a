// The program's assembly, as every front end and the tests use it: the
// order in which the windows are made, loaded and dropped, seen from a front
// end's windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "support/fakes.h"
#include "support/scripted_toolkit.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"

namespace wallturn::app {
namespace {

// Records what a front end is asked to draw, with the state each step finds.
class RecordingWindows final : public ProgramWindows {
public:
    // Both tests read the order from this one list; the second also adds its own "error box"
    // entry, to place the box among the windows.
    std::vector<std::string> steps;

    void ApplicationCreated(controls::TApplication& application) override
    {
        // Must be set before Forms() is called on the next line, and this hook must come before
        // the others, which all reach the application through the same pointer.
        application_ = &application;
        steps.push_back("application, forms " + Forms());
    }
    void OptionsWindowCreated(TWallturnOptions& options) override
    {
        // Loaded: the timer runs; the rotation has not started yet.
        options_ = &options;
        steps.push_back("options window, forms " + Forms() + ", timer " + (options.minuteTimer.Enabled() ? "on" : "off")
                        + ", countdown " + std::to_string(options.rotation.MinutesLeft()));
    }
    void AboutWindowCreated(TAboutBox& about) override
    {
        // The comparison with aboutBox shows whether the options window already points to the
        // About window when the front end hears of it. This hook uses options_, so it relies on
        // OptionsWindowCreated having run before.
        steps.push_back("about window, forms " + Forms() + ", countdown "
                        + std::to_string(options_->rotation.MinutesLeft()) + ", reachable "
                        + (options_->aboutBox == &about ? "yes" : "no"));
    }
    // Called while the form still exists, so the count recorded here still includes it.
    void AboutWindowDestroying(TAboutBox&) override { steps.push_back("about window gone, forms " + Forms()); }
    void OptionsWindowDestroying(TWallturnOptions&) override
    {
        steps.push_back("options window gone, forms " + Forms());
    }
    void ApplicationDestroying(controls::TApplication&) override
    {
        steps.push_back("application gone, forms " + Forms());
    }

private:
    // Asks the application for its forms at the moment of the call, so each step records the state
    // it finds and not a copy from earlier.
    std::string Forms() const { return std::to_string(application_->Forms().size()); }
    // Both pointers are borrowed from the program and stay null until their hooks have run.
    TWallturnOptions* options_ = nullptr;
    controls::TApplication* application_ = nullptr;
};

// A Program is made inside the test body, so it ends before these members do, and the services,
// toolkit and windows it uses outlive it.
struct ProgramTest : ::testing::Test {
    test::TempDir settings;
    test::TempDir images;
    test::ScriptedToolkit toolkit;
    // Built from the path of settings, which must therefore be declared above it: members are
    // initialised in the order of their declaration.
    platform::posix::PosixProfileService profiles{settings.Path().string()};
    test::RecordingWallpaperSetter desktop;
    test::FixedClock clock{1000};
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    ui::QtPictureDecoder decoder;
    RecordingWindows windows;

    // The directory service is passed by dereferencing the fixture's pointer; the fixture keeps
    // owning it.
    ProgramServices Services() { return ProgramServices{profiles, *directories, desktop, clock, decoder, "/"}; }
};

TEST_F(ProgramTest, StartsInTheOrderOfStartUpAndEndsTheOtherWayRound)
{
    settings.Write("wallturn.ini", "[Settings]\nScrollTime=7\nImageDirectory=" + images.WithSlash() + "\n");
    {
        // The inner block ends the program before the steps are compared, so that the three
        // closing steps are in the list as well.
        Program program(toolkit, windows, "Wallturn", Services());
        // What the handlers reach: the About window from the options window.
        EXPECT_EQ(program.Options().aboutBox, &program.About());
        EXPECT_FALSE(program.Options().Visible()) << "the message loop shows it";
        EXPECT_FALSE(program.About().Visible());
        EXPECT_EQ(program.Application().MainForm(), &program.Options());
    }
    // The countdown goes from 0 at the options window to 7, the ScrollTime set above, at the About
    // window: the rotation starts between the two. On the way down the counts are 2, 1 and 0, as
    // each window is reported before it leaves the list and the application after both have left.
    const std::vector<std::string> expected{
        "application, forms 0",
        "options window, forms 1, timer on, countdown 0",
        "about window, forms 2, countdown 7, reachable yes",
        "about window gone, forms 2",
        "options window gone, forms 1",
        "application gone, forms 0",
    };
    EXPECT_EQ(windows.steps, expected);
    EXPECT_TRUE(toolkit.messageBoxes.empty());
}

TEST_F(ProgramTest, FailedStartUpIsShownBeforeTheAboutWindowAndTheProgramStartsAllTheSame)
{
    // The folder "missing" is never created, so listing it at start-up fails.
    settings.Write("wallturn.ini", "[Settings]\nImageDirectory=" + images.WithSlash() + "missing/\n");
    toolkit.whileBoxOpen = [&](const controls::MessageBoxRequest&) { windows.steps.push_back("error box"); };
    Program program(toolkit, windows, "Wallturn", Services());
    // The application, the options window, the error box and the About window make four. The test
    // stops here on another count, since the next lines index the list.
    ASSERT_EQ(windows.steps.size(), 4u);
    EXPECT_EQ(windows.steps[2], "error box");
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix; the countdown and the rest of the step are left open.
    EXPECT_EQ(windows.steps[3].rfind("about window, forms 2", 0), 0u) << windows.steps[3];
    // The failed start leaves the rotation with no current entry, which reads as -1.
    EXPECT_EQ(program.Options().rotation.Position(), -1);
    program.Show();
    EXPECT_TRUE(program.Options().Visible());
}

TEST_F(ProgramTest, EndOfSessionDropsTheAboutWindowAndStopsTheRotationAtOnce)
{
    Program program(toolkit, windows, "Wallturn", Services());
    program.Show();
    program.About().Show();
    // Acts while the program object lives on: the options window is hidden and its timer stopped,
    // but it still exists and can be asked below.
    program.EndSession();
    EXPECT_FALSE(program.Options().Visible());
    EXPECT_FALSE(program.Options().minuteTimer.Enabled());
    // The pointer must be cleared along with the window, or the menu handler below would reach a
    // destroyed object.
    EXPECT_EQ(program.Options().aboutBox, nullptr);
    // The count is 2, as the About window is reported before it leaves the list. It is also the
    // last step, so the options window has not been dropped.
    EXPECT_EQ(windows.steps.back(), "about window gone, forms 2");
    // The About menu item finds no window to show and does no harm.
    program.Options().onAboutClicked();
    EXPECT_TRUE(toolkit.messageBoxes.empty());
}

} // namespace
} // namespace wallturn::app
