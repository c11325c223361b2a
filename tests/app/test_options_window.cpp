// The options window's start-up and handlers, driven headless through the
// control layer as the toolkit binding drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app_fixture.h"
#include "support/bitmap_files.h"
#include "support/sparse_bitmap.h"

namespace {

using namespace wallturn;
using test::MakeBitmap;
using test::OptionsFixture;

// One row of the start-up table: the text of the two ini files that goes in, then what the
// controls show and what the rotation keeps. The last two differ on purpose where a stored number
// has no control state of its own.
struct StartCase {
    const char* settings;
    // Lines added straight after the wallpaper key, so they belong to the [Desktop] section.
    const char* desktopExtra;
    // The selected radio button, counted from 0; -1 means that none is selected.
    int radioIndex;
    bool checked;
    const char* spinText;
    // The number as stored, even when the radio group shows something else for it.
    int orderMode;
    int tile;
};

class StartUpShowsTheState : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUpShowsTheState, ControlsShowWhatWasRead)
{
    const StartCase& c = GetParam();
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    // Both ini files have to be written before Start, which reads them.
    f.WinIni(std::string("[Desktop]\nwallpaper=") + f.images.WithSlash() + "a.bmp\n" + c.desktopExtra);
    f.SettingsIni(c.settings);
    auto& w = f.Start();
    EXPECT_EQ(w.orderGroup.ItemIndex(), c.radioIndex);
    EXPECT_EQ(w.tileCheckBox.Checked(), c.checked);
    EXPECT_EQ(w.intervalEdit.Text(), c.spinText);
    EXPECT_EQ(w.rotation.StoredOrder(), c.orderMode);
    EXPECT_EQ(w.rotation.StoredTileWallpaper(), c.tile);
    EXPECT_EQ(w.pathEdit.Text(), f.images.WithSlash());
    // Filling the boxes from the settings must not count as typing, so both Modified flags are
    // still clear.
    EXPECT_FALSE(w.pathEdit.Modified());
    EXPECT_FALSE(w.intervalEdit.Modified());
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());
}

// The empty first row gives the defaults: 15 minutes, Random 1, no tiling. Random=5 selects button
// 1 but stays 5, and TileWallpaper=2 stays 2 with the box unchecked. Random=-1 selects no button,
// and ScrollTime=0 is shown as it was read.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpShowsTheState, ::testing::Values(
    StartCase{"", "", 1, false, "15", 1, 0},
    StartCase{"[Settings]\nRandom=0\nScrollTime=100\n", "TileWallpaper=1\n", 0, true, "100", 0, 1},
    StartCase{"[Settings]\nRandom=5\n", "TileWallpaper=2\n", 1, false, "15", 5, 2},
    StartCase{"[Settings]\nRandom=-1\nScrollTime=0\n", "", -1, false, "0", -1, 0}));

TEST(StartUp, FindsTheCurrentWallpaperAndHidesTheTaskbarButton)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    f.Wallpaper("b.bmp");
    auto& w = f.Start();
    // The rotation counts from 1 and the list from 0, so b.bmp, the second file, is position 2 and
    // row 1.
    EXPECT_EQ(w.rotation.Position(), 2);
    EXPECT_EQ(w.imageList.ItemIndex(), 1);
    f.WaitForPreview();
    EXPECT_FALSE(w.preview.Picture().Empty());
    EXPECT_FALSE(f.Application().TaskbarButtonVisible());
    EXPECT_TRUE(w.trayIcon.Visible());
    EXPECT_EQ(w.trayIcon.Hint(), "Wallturn");
    EXPECT_EQ(w.minuteTimer.Interval(), 60000);
    EXPECT_TRUE(w.minuteTimer.Enabled());
    EXPECT_FALSE(std::filesystem::exists(f.settings.Path() / "wallturn.ini")) << "start-up writes nothing";
}

// The wallpaper's folder "gone" does not exist. Start-up reports that once and leaves the window
// visible, the taskbar button in place and the rotation at position -1, which here means that no
// list was read.
TEST(StartUp, AMissingDirectoryIsReportedAndTheProgramStillStarts)
{
    OptionsFixture f;
    f.WinIni("[Desktop]\nwallpaper=" + f.images.WithSlash() + "gone/sea.bmp\n");
    auto& w = f.Start();
    ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(f.toolkit.messageBoxes[0].caption, "Wallturn");
    EXPECT_EQ(f.toolkit.messageBoxes[0].text, "File not found.");
    EXPECT_EQ(f.toolkit.messageBoxes[0].icon, controls::MessageIcon::Error);
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(f.Application().TaskbarButtonVisible());
    EXPECT_TRUE(w.preview.Picture().Empty());
    EXPECT_EQ(w.rotation.Position(), -1);
}

TEST(PathBox, LeavingWithAFilePathTakesItsDirectory)
{
    OptionsFixture f;
    test::TempDir other;
    other.Write("sea.bmp", MakeBitmap());
    other.Write("aaa.bmp", MakeBitmap());
    auto& w = f.Start();
    // The path is taken when the box loses the focus, so it has to get the focus first; moving on
    // to another control then runs the exit handler.
    w.FocusControl(&w.pathEdit);
    w.pathEdit.UserEdit(other.WithSlash() + "sea.bmp");
    w.FocusControl(&w.tileCheckBox);
    EXPECT_EQ(w.rotation.ImageFolder(), other.WithSlash());
    EXPECT_EQ(w.rotation.CurrentFile(), "sea.bmp");
    // aaa.bmp sorts before sea.bmp, so the typed file is the second of the folder and not the
    // first.
    EXPECT_EQ(w.rotation.Position(), 2);
    EXPECT_EQ(w.imageList.ItemIndex(), 1);
    f.WaitForPreview();
    EXPECT_FALSE(w.preview.Picture().Empty());
    EXPECT_TRUE(w.pathEdit.Modified()) << "no handler clears the flag";
}

struct PathCase {
    const char* name;   // what is typed after the other folder's path
    // Empty where no file was current before the edit and the typed path changes nothing.
    const char* current; // the current file afterwards
    int position;
};

class PathBoxTable : public ::testing::TestWithParam<PathCase> {};

// Starts without a wallpaper, so a path that is not accepted leaves the current file empty and the
// position at -1.
TEST_P(PathBoxTable, CatalogueFollowsTheChosenFile)
{
    const PathCase& c = GetParam();
    OptionsFixture f;
    test::TempDir other;
    other.Write("sea.bmp", MakeBitmap());
    other.Write("notes.txt", "hello");
    auto& w = f.Start();
    w.FocusControl(&w.pathEdit);
    w.pathEdit.UserEdit(other.WithSlash() + c.name);
    w.FocusControl(&w.tileCheckBox);
    EXPECT_EQ(w.rotation.CurrentFile(), c.current);
    EXPECT_EQ(w.rotation.Position(), c.position);
}

// notes.txt exists, so its folder is taken. The name is not among the listed bitmaps, however, so
// the first one, sea.bmp, becomes current with position 0. That tells "not found in the list"
// apart from -1, "nothing read", and from 1, the first file found by name.
INSTANTIATE_TEST_SUITE_P(Cases, PathBoxTable, ::testing::Values(
    PathCase{"SEA.BMP", "", -1},      // no such file on a case-sensitive system: nothing changes
    PathCase{"notes.txt", "sea.bmp", 0},
    PathCase{"sea.bmp", "sea.bmp", 1}));

TEST(PathBox, DirectoriesAndMissingFilesChangeNothing)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    auto& w = f.Start();
    // A folder, a missing file and a wildcard: none of them names an existing file. The rotation
    // keeps its folder and file, while the box goes on showing what was typed.
    for (const std::string& text : {f.images.WithSlash(), f.images.WithSlash() + "missing.bmp",
                                   f.images.WithSlash() + "*.bmp"}) {
        w.FocusControl(&w.pathEdit);
        w.pathEdit.UserEdit(text);
        w.FocusControl(&w.tileCheckBox);
        EXPECT_EQ(w.rotation.ImageFolder(), f.images.WithSlash()) << text;
        EXPECT_EQ(w.rotation.CurrentFile(), "a.bmp") << text;
        EXPECT_EQ(w.pathEdit.Text(), text);
        EXPECT_TRUE(w.pathEdit.Modified());
    }
}

TEST(PathBox, AFileFromBefore1980IsAFileAllTheSame)
{
    OptionsFixture f;
    test::TempDir other;
    const auto file = other.Write("old.bmp", MakeBitmap());
    // Set after the file has been written, because writing it would bring the time back to the
    // present.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 50));
    auto& w = f.Start();
    w.FocusControl(&w.pathEdit);
    w.pathEdit.UserEdit(file.string());
    w.FocusControl(&w.tileCheckBox);
    EXPECT_EQ(w.rotation.CurrentFile(), "old.bmp");
    EXPECT_EQ(w.rotation.Position(), 1);
}

TEST(PathBox, ABareNameIsLookedUpInTheListedDirectory)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    auto& w = f.Start();
    w.FocusControl(&w.pathEdit);
    w.pathEdit.UserEdit("b.bmp");
    w.FocusControl(&w.tileCheckBox);
    // A bare name has no directory part, so ImageFolder becomes empty. The folder that is listed
    // stays the same, and that is where b.bmp is found as the second file.
    EXPECT_EQ(w.rotation.ImageFolder(), "");
    EXPECT_EQ(w.rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(w.rotation.Position(), 2);
    w.okButton.Click();
    // The keys keep the name as typed; the desktop is given the file it
    // names in the listed directory.
    EXPECT_NE(f.settings.Read("WIN.INI").find("wallpaper=b.bmp\n"), std::string::npos);
    // Compares the files themselves and not the text of the paths, so the spelling of the path
    // handed to the desktop does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(f.desktop.calls.back(), f.images.Path() / "b.bmp"));
}

// Leaving the box stores first and corrects afterwards: the typed 0 goes into the rotation, and
// then the box changes its text to 1. OK reads the box again, which is how the corrected 1 reaches
// both the rotation and the ini file.
TEST(SpinBox, ExitStoresTheTypedNumberBeforeTheBoxCorrectsIt)
{
    OptionsFixture f;
    auto& w = f.Start();
    w.FocusControl(&w.intervalEdit);
    w.intervalEdit.UserEdit("0");
    w.FocusControl(&w.orderGroup);
    EXPECT_EQ(w.rotation.Interval(), 0);
    EXPECT_EQ(w.intervalEdit.Text(), "1");
    w.okButton.Click();
    EXPECT_EQ(w.rotation.Interval(), 1);
    EXPECT_NE(f.settings.Read("wallturn.ini").find("ScrollTime=1\n"), std::string::npos);
}

// Two steps take the text from 15 to 17, but leaving the box after steps alone does not store it.
// The text and the interval may therefore differ at this point.
TEST(SpinBox, ArrowsAloneLeaveTheIntervalAlone)
{
    OptionsFixture f;
    auto& w = f.Start();
    w.FocusControl(&w.intervalEdit);
    w.intervalEdit.StepUp();
    w.intervalEdit.StepUp();
    w.FocusControl(&w.orderGroup);
    EXPECT_EQ(w.intervalEdit.Text(), "17");
    EXPECT_EQ(w.rotation.Interval(), 15);
}

TEST(SpinBox, TextThatIsNoNumberIsReportedAndKept)
{
    OptionsFixture f;
    auto& w = f.Start();
    // The empty text is tried as well: it is reported like "abc", as '' in the message, and not
    // taken for 0.
    for (const std::string& text : {std::string("abc"), std::string()}) {
        f.toolkit.messageBoxes.clear();
        w.FocusControl(&w.intervalEdit);
        w.intervalEdit.UserEdit(text);
        // Run through Dispatch, the failed conversion ends in a message box, which can be examined
        // here.
        f.Application().Dispatch([&] { w.FocusControl(&w.orderGroup); });
        ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
        EXPECT_EQ(f.toolkit.messageBoxes[0].text, "'" + text + "' is not a valid integer value.");
        EXPECT_EQ(w.rotation.Interval(), 15);
        EXPECT_EQ(w.intervalEdit.Text(), text);

        // Cleared again so that the box read below has to come from the OK click and not from
        // leaving the field.
        f.toolkit.messageBoxes.clear();
        f.Application().Dispatch([&] { w.okButton.Click(); });
        EXPECT_EQ(f.LastBoxText(), "'" + text + "' is not a valid integer value.");
        EXPECT_TRUE(w.Visible());
        // OK fails before it has saved or applied anything, so there is neither an ini file nor a
        // call to the desktop.
        EXPECT_FALSE(std::filesystem::exists(f.settings.Path() / "wallturn.ini"));
        EXPECT_TRUE(f.desktop.calls.empty());
    }
}

TEST(OkButton, AppliesSavesAndHides)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    auto& w = f.Start();
    // Three changes of different kinds, each of which has to show up in what OK writes: the tiling
    // in WIN.INI, the order in wallturn.ini and the picked file in both WIN.INI and the desktop
    // call.
    w.tileCheckBox.UserToggle();
    w.orderGroup.UserSelect(0);
    w.imageList.UserSelect(1);
    w.okButton.Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(f.desktop.calls, std::vector<std::string>{f.images.WithSlash() + "b.bmp"});
    // The whole file is compared, so a missing, additional or reordered key fails the test too.
    EXPECT_EQ(f.settings.Read("WIN.INI"),
              "[Desktop]\nwallpaper=" + f.images.WithSlash() + "b.bmp\nTileWallpaper=1\n");
    EXPECT_EQ(f.settings.Read("wallturn.ini"),
              "[Settings]\nScrollTime=15\nRandom=0\nImageDirectory=" + f.images.WithSlash() + "\n");
    EXPECT_EQ(w.rotation.Position(), 1) << "picking in the list does not move the rotation";
    // The full interval is left after OK, as the countdown's 15 minutes show.
    EXPECT_EQ(w.rotation.MinutesLeft(), 15);
}

TEST(OkButton, AFailedSaveLeavesTheWindowOpen)
{
    OptionsFixture f;
    auto& w = f.Start();
    // Refused after Start, so that the failure comes from the save that OK makes. OK applies the
    // wallpaper, then saves, then hides; the error cuts that short, which leaves one desktop call
    // and an open window.
    f.profiles.refusedKeys = {"Random"};
    f.Application().Dispatch([&] { w.okButton.Click(); });
    EXPECT_EQ(f.LastBoxText(), "Unable to write to wallturn.ini.");
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(f.desktop.calls.size(), 1u) << "the wallpaper was applied before the save failed";
}

// Typing 7 and leaving the box has already changed the running rotation, so Cancel is left with
// nothing but hiding the window. The program goes on and the tray icon brings the window back;
// Exit then ends it without an ini file being written.
TEST(Buttons, CancelHidesAndExitEndsWithoutSaving)
{
    OptionsFixture f;
    auto& w = f.Start();
    w.FocusControl(&w.intervalEdit);
    w.intervalEdit.UserEdit("7");
    w.FocusControl(&w.orderGroup);
    w.cancelButton.Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.rotation.Interval(), 7) << "Cancel undoes nothing";
    EXPECT_FALSE(f.Application().Terminated());
    w.trayIcon.MouseReport(controls::TrayMouse::LeftClick);
    EXPECT_TRUE(w.Visible());
    w.exitButton.Click();
    EXPECT_TRUE(f.Application().Terminated());
    EXPECT_FALSE(std::filesystem::exists(f.settings.Path() / "wallturn.ini"));
}

TEST(Tray, ClicksShowTheWindowRightClicksDoNothing)
{
    OptionsFixture f;
    auto& w = f.Start();
    // Hidden first, because Start leaves the window visible and a click that did nothing could not
    // be told from one that shows it.
    w.Hide();
    w.trayIcon.MouseReport(controls::TrayMouse::RightClick);
    EXPECT_FALSE(w.Visible());
    w.trayIcon.MouseReport(controls::TrayMouse::LeftDoubleClick);
    EXPECT_TRUE(w.Visible());
    w.Hide();
    w.trayIcon.MouseReport(controls::TrayMouse::LeftClick);
    EXPECT_TRUE(w.Visible());
}

// Choosing About twice must reuse the same window, which the count of forms shows. Enter hides it
// without ending the program, and it can be opened while the options window is hidden.
TEST(About, OneWindowShownAndHidden)
{
    OptionsFixture f;
    auto& w = f.Start();
    w.aboutMenuItem->Click();
    w.aboutMenuItem->Click();
    EXPECT_TRUE(f.About().Visible());
    EXPECT_EQ(f.Application().Forms().size(), 3u) << "the options, About and Preferences windows";
    f.About().KeyEnter();
    EXPECT_FALSE(f.About().Visible());
    EXPECT_FALSE(f.Application().Terminated());
    w.cancelButton.Click();
    w.aboutMenuItem->Click();
    EXPECT_TRUE(f.About().Visible()) << "the About window does not follow the options window";
}

TEST(Preview, FailuresAreReportedAndThePictureKept)
{
    OptionsFixture f;
    // The names fix the rows used below: a.bmp is 0, b.bmp 1, c.bmp 2, d.bmp 3 and e.bmp 4. Apart
    // from the valid a.bmp, each stands for a case of its own: text, an empty file, a file that
    // disappears, and one that breaks off after the first four bytes.
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", "this is text, not a bitmap");
    f.images.Write("c.bmp", "");
    f.images.Write("d.bmp", MakeBitmap());
    f.images.Write("e.bmp", "BM12");
    f.Wallpaper("a.bmp");
    auto& w = f.Start();
    f.WaitForPreview();
    // Kept for its address: as long as Graphic() returns the same pointer, the picture has not
    // been replaced.
    const auto* before = w.preview.Picture().Graphic();
    ASSERT_NE(before, nullptr);

    w.imageList.UserSelect(1);
    ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(f.toolkit.messageBoxes[0].caption, "Error");
    EXPECT_EQ(f.toolkit.messageBoxes[0].text, "Unable to load b.bmp due to Bitmap image is not valid");
    EXPECT_EQ(w.preview.Picture().Graphic(), before);
    // The choice itself stands although its preview failed, so OK would work with b.bmp.
    EXPECT_EQ(w.rotation.CurrentFile(), "b.bmp");

    // This file begins with a bitmap's "BM" but ends inside the header. The error is a different
    // one from that for b.bmp: it reaches the application's own box, with the caption "Wallturn"
    // and without the file's name.
    f.Application().Dispatch([&] { w.imageList.UserSelect(4); });
    EXPECT_EQ(f.LastBoxText(), "Stream read error.");
    EXPECT_EQ(f.toolkit.messageBoxes.back().caption, "Wallturn");
    EXPECT_EQ(w.preview.Picture().Graphic(), before);

    // Removed after the list was read, so row 3 is still there to be picked.
    std::filesystem::remove(f.images.Path() / "d.bmp");
    f.Application().Dispatch([&] { w.imageList.UserSelect(3); });
    EXPECT_EQ(f.LastBoxText(), "Cannot open file " + f.images.WithSlash() + "d.bmp.");
    EXPECT_EQ(w.rotation.CurrentFile(), "d.bmp");

    // The earlier boxes are still in the list, so the check is that their number does not grow.
    const auto boxes = f.toolkit.messageBoxes.size();
    w.imageList.UserSelect(2);
    EXPECT_EQ(f.toolkit.messageBoxes.size(), boxes) << "an empty file is an empty picture";
    EXPECT_TRUE(w.preview.Picture().Empty());
    // None of the picks above has moved the rotation from a.bmp.
    EXPECT_EQ(w.rotation.Position(), 1);
}

TEST(Browse, CancelledOrMissingChangesNothing)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    auto& w = f.Start();
    const std::string before = w.pathEdit.Text();

    f.toolkit.dialogAnswers = {std::nullopt};
    w.browseButton.Click();
    EXPECT_EQ(w.pathEdit.Text(), before);
    EXPECT_EQ(f.toolkit.dialogRequests.at(0).initialFileName, "*.BMP");
    EXPECT_EQ(f.toolkit.dialogRequests.at(0).filterName, "Windows Bitmaps");
    EXPECT_EQ(f.toolkit.dialogRequests.at(0).filterPattern, "*.BMP");

    // A name without an extension gets ".BMP" added. No such file exists, so the path box shows
    // the completed name but the current file stays a.bmp, and the next dialog starts from the
    // wildcard again.
    f.toolkit.dialogAnswers = {f.images.WithSlash() + "typed"};
    w.browseButton.Click();
    EXPECT_EQ(w.pathEdit.Text(), f.images.WithSlash() + "typed.BMP");
    EXPECT_EQ(w.rotation.CurrentFile(), "a.bmp");
    EXPECT_EQ(f.toolkit.dialogRequests.at(1).initialFileName, "*.BMP");
}

// The folder the list shows is given to every step that needs one; the
// process's own current directory plays no part and is left as it was.
TEST(PathBox, ABareNameIsTakenFromTheListedDirectoryWhereverTheProcessIs)
{
    OptionsFixture f;
    test::TempDir elsewhere;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    // A bitmap in the process's own directory that must not turn up in the catalogue. If the list
    // were read from there, it would hold c.bmp.
    elsewhere.Write("c.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    std::filesystem::current_path(elsewhere.Path());
    auto& w = f.Start();
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), elsewhere.Path()))
        << "start-up leaves the process where it was";
    EXPECT_EQ(w.rotation.Catalogue(), (std::vector<std::string>{"a.bmp", "b.bmp"}));

    w.FocusControl(&w.pathEdit);
    w.pathEdit.UserEdit("b.bmp");
    w.FocusControl(&w.tileCheckBox);
    EXPECT_EQ(w.rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(w.rotation.Position(), 2);
    f.WaitForPreview();
    EXPECT_FALSE(w.preview.Picture().Empty()) << "the preview reads the listed directory's b.bmp";
    w.okButton.Click();
    // Passing on the bare name would make it relative to the process's directory, where there is
    // no b.bmp.
    EXPECT_TRUE(std::filesystem::equivalent(f.desktop.calls.back(), f.images.Path() / "b.bmp"));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), elsewhere.Path()));
}

TEST(Browse, TheDialogOpensOnTheListedDirectory)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    auto& w = f.Start();
    f.toolkit.dialogAnswers = {std::nullopt};
    w.browseButton.Click();
    EXPECT_TRUE(std::filesystem::equivalent(f.toolkit.dialogRequests.at(0).initialFolder, f.images.Path()));
}

TEST(Browse, AConfirmedFileIsTakenAndRemembered)
{
    OptionsFixture f;
    test::TempDir other;
    other.Write("x.bmp", MakeBitmap());
    other.Write("y.bmp", MakeBitmap());
    auto& w = f.Start();
    // Two answers for two clicks: the first confirms y.bmp, and the second cancels, just to let
    // the test see which file name the dialog is opened with.
    f.toolkit.dialogAnswers = {other.WithSlash() + "y.bmp", std::nullopt};
    w.browseButton.Click();
    EXPECT_EQ(w.rotation.ImageFolder(), other.WithSlash());
    EXPECT_EQ(w.rotation.CurrentFile(), "y.bmp");
    EXPECT_EQ(w.rotation.Position(), 2);
    // Unlike a path typed by hand, one taken from the dialog leaves the flag clear.
    EXPECT_FALSE(w.pathEdit.Modified());
    w.browseButton.Click();
    EXPECT_EQ(f.toolkit.dialogRequests.at(1).initialFileName, other.WithSlash() + "y.bmp");
}

TEST(Tick, AFailingTickShowsOneBoxAndRetriesLater)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    f.Wallpaper("a.bmp");
    // An interval of one minute makes each minute that is let pass a change of wallpaper.
    f.SettingsIni("[Settings]\nScrollTime=1\nRandom=0\n");
    auto& w = f.Start();
    // Refused after Start, so it is the tick's own write of the wallpaper key that fails.
    f.profiles.refusedKeys = {"wallpaper"};
    int boxesWhileOpen = 0;
    // Runs while the error box is up, the moment at which more timer ticks could pile further
    // boxes on top of it. The boxes added during that time are counted, and there must be none.
    f.toolkit.whileBoxOpen = [&](const controls::MessageBoxRequest&) {
        const auto before = f.toolkit.messageBoxes.size();
        f.toolkit.Advance(5 * 60000); // five more ticks fall due while the box is open
        boxesWhileOpen += static_cast<int>(f.toolkit.messageBoxes.size() - before);
    };
    f.toolkit.Advance(60000);
    // Taken away before the later tick, so that the hook plays no part in the retry.
    f.toolkit.whileBoxOpen = nullptr;
    ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(boxesWhileOpen, 0);
    EXPECT_EQ(f.toolkit.messageBoxes[0].text, "Unable to write to WIN.INI.");
    // The rotation had moved on to b.bmp before the write failed, and it is not moved back.
    EXPECT_EQ(w.rotation.CurrentFile(), "b.bmp");

    f.profiles.refusedKeys.clear();
    f.toolkit.Advance(60000);
    // A single call in all, so the failed tick stopped before it reached the desktop: the key is
    // written first.
    EXPECT_EQ(f.desktop.calls.size(), 1u) << "the next tick changes the wallpaper again";
}

// ---- a binding that reports the window's first drawing ----
// There the image list is read once the window is on screen, and every
// handler that comes before that finds it read all the same.

TEST(DrawnLater, TheListIsReadOnceTheWindowHasBeenDrawn)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    f.Wallpaper("b.bmp");
    auto& w = f.StartDrawnLater();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.pathEdit.Text(), f.images.WithSlash()) << "the state is shown before the window";
    EXPECT_TRUE(std::filesystem::equivalent(w.imageList.Directory(), f.images.Path())) << "the directory was entered";
    // The window is up but the list is still unread: no rows, position -1 and no preview, although
    // the directory is already known.
    EXPECT_EQ(w.imageList.Count(), 0);
    EXPECT_EQ(w.rotation.Position(), -1);
    EXPECT_TRUE(w.preview.Picture().Empty());
    EXPECT_FALSE(f.Application().TaskbarButtonVisible()) << "gone before the window shows";

    // Reports the first drawing, on which the list is filled, the current file found in it and the
    // preview started.
    w.Drawn();
    EXPECT_EQ(w.rotation.Catalogue(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(w.rotation.Position(), 2);
    EXPECT_EQ(w.rotation.CurrentFile(), "b.bmp");
    EXPECT_EQ(w.imageList.ItemIndex(), 1);
    f.WaitForPreview();
    EXPECT_FALSE(w.preview.Picture().Empty());
    EXPECT_FALSE(f.Application().TaskbarButtonVisible());
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());
}

// The tick has to read the list before it can move on. The fill finds b.bmp at position 2, the
// tick goes on to c.bmp at position 3, and the drawing that follows must not set that back to
// b.bmp.
TEST(DrawnLater, ATickBeforeTheDrawingGoesOnFromTheImageTheListFound)
{
    OptionsFixture f;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) f.images.Write(name, MakeBitmap());
    f.Wallpaper("b.bmp");
    f.SettingsIni("[Settings]\nScrollTime=1\nRandom=0\n");
    auto& w = f.StartDrawnLater();
    f.toolkit.Advance(60000);
    EXPECT_EQ(f.desktop.calls, std::vector<std::string>{f.images.WithSlash() + "c.bmp"}) << "the one after b.bmp";
    EXPECT_EQ(w.rotation.Position(), 3);
    EXPECT_EQ(w.imageList.ItemIndex(), 1) << "the list selects what the fill selected";
    EXPECT_FALSE(f.Application().TaskbarButtonVisible());

    w.Drawn();
    EXPECT_EQ(w.rotation.Position(), 3) << "the list is not read again";
    EXPECT_EQ(w.rotation.CurrentFile(), "c.bmp");
}

// gone.bmp is not in the folder, so the fill that OK brings about falls back on the first file,
// a.bmp, with position 0. Without that fill OK would apply a file that does not exist.
TEST(DrawnLater, OkBeforeTheDrawingAppliesTheImageTheListFound)
{
    OptionsFixture f;
    f.images.Write("a.bmp", MakeBitmap());
    f.images.Write("b.bmp", MakeBitmap());
    f.Wallpaper("gone.bmp");
    auto& w = f.StartDrawnLater();
    EXPECT_EQ(w.rotation.CurrentFile(), "gone.bmp");
    w.okButton.Click();
    EXPECT_EQ(f.desktop.calls, std::vector<std::string>{f.images.WithSlash() + "a.bmp"});
    EXPECT_EQ(w.rotation.Position(), 0);
    EXPECT_FALSE(w.Visible());
}

TEST(DrawnLater, ADirectoryThatCannotBeEnteredIsReportedBeforeTheWindowShows)
{
    OptionsFixture f;
    f.WinIni("[Desktop]\nwallpaper=" + f.images.WithSlash() + "gone/sea.bmp\n");
    // Starts as true, so that false below also proves that the box was opened and the hook ran.
    bool windowShownAtTheBox = true;
    f.toolkit.whileBoxOpen = [&](const controls::MessageBoxRequest&) {
        // The window may not have been created yet when the box opens, hence the check of the
        // pointer before Visible().
        windowShownAtTheBox = f.noWindows.options && f.noWindows.options->Visible();
    };
    auto& w = f.StartDrawnLater();
    ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(f.toolkit.messageBoxes[0].text, "File not found.");
    EXPECT_FALSE(windowShownAtTheBox);
    // Start-up has already failed, so the drawing must not take it up again: no second box, no
    // list, and the taskbar button stays.
    w.Drawn();
    EXPECT_EQ(f.toolkit.messageBoxes.size(), 1u) << "the rest of start-up was skipped";
    EXPECT_TRUE(f.Application().TaskbarButtonVisible());
    EXPECT_EQ(w.rotation.Position(), -1);
}

TEST(DrawnLater, AFolderGoneBeforeTheDrawingIsReportedThenAndTheTaskbarButtonStays)
{
    OptionsFixture f;
    // A folder below the fixture's own, so it can be removed without touching the directory that
    // the fixture manages.
    f.images.Write("pictures/a.bmp", MakeBitmap());
    f.WinIni("[Desktop]\nwallpaper=" + f.images.WithSlash() + "pictures/a.bmp\n");
    f.SettingsIni("[Settings]\nScrollTime=1\nRandom=0\n");
    auto& w = f.StartDrawnLater();
    ASSERT_TRUE(f.toolkit.messageBoxes.empty());
    EXPECT_FALSE(f.Application().TaskbarButtonVisible());
    // Between entering the folder, which succeeded, and reading it, which the drawing brings
    // about. The failure therefore comes from the fill, after the taskbar button was hidden, and
    // the button has to come back.
    std::filesystem::remove_all(f.images.Path() / "pictures");
    w.Drawn();
    ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(f.toolkit.messageBoxes[0].text, "File not found.");
    EXPECT_EQ(w.rotation.Position(), -1);
    EXPECT_EQ(w.rotation.CurrentFile(), "a.bmp") << "a failed fill leaves the current image alone";
    EXPECT_TRUE(w.preview.Picture().Empty()) << "the preview step was skipped";
    EXPECT_TRUE(f.Application().TaskbarButtonVisible());
    // A whole interval passes, so a tick is due; with no list at position -1 there is nothing it
    // could apply.
    f.toolkit.Advance(60000);
    EXPECT_TRUE(f.desktop.calls.empty()) << "the rotation idles";
}

} // namespace

// The preview's pixels are read on a thread of their own: the file is
// judged at once, and its picture put in place from the event loop.
class PreviewInBackground : public ::testing::Test {
protected:
    // The files are written before Start, so that all three are listed: a.bmp, big.bmp and
    // broken.bmp as rows 0 to 2. The handler is connected after a.bmp has been shown, so that
    // shown starts empty and records just what the test itself brings about.
    void SetUp() override
    {
        f.images.Write("a.bmp", MakeBitmap());
        f.images.Write("big.bmp", Large());
        test::WriteSparseBitmap(f.images.Path() / "broken.bmp");
        f.Wallpaper("a.bmp");
        window = &f.Start();
        f.WaitForPreview();
        small = window->preview.Picture().Graphic();
        ASSERT_NE(small, nullptr);
        // The middle of the 267 by 200 picture that the preview keeps: 267 / 2 is 133 and 200 / 2
        // is 100.
        smallColour = ui::QtImageOf(small)->pixel(133, 100);
        changed = window->preview.Picture().Changed.Connect([this] {
            const QImage* image = ui::QtImageOf(window->preview.Picture().Graphic());
            // 0 stands for an emptied preview. It cannot be mistaken for one of the opaque
            // pictures, whose pixels carry 0xFF in the top byte.
            shown.push_back(image ? image->pixel(133, 100) : 0u);
        });
    }

    static std::string Large()
    {
        // One colour throughout, so that scaling it down leaves the sampled pixel at exactly
        // 0x336699.
        return MakeBitmap({.width = 2048, .height = 2048, .colour = [](int, int) { return 0x336699u; }});
    }

    OptionsFixture f;
    app::TWallturnOptions* window = nullptr;
    // Belongs to the preview; the tests compare its address to see whether a.bmp's picture is
    // still in place.
    const controls::ToolkitPicture* small = nullptr;
    QRgb smallColour = 0;
    // The middle pixel of every picture put in place.
    std::vector<QRgb> shown;
    // Declared last and so destroyed first, before the vector its handler writes to and before the
    // fixture.
    controls::Signal<>::Connection changed;
};

TEST_F(PreviewInBackground, IsShownOnceReadFromTheEventLoop)
{
    window->imageList.UserSelect(1); // big.bmp
    // The choice returns while the picture is still being read, and the old one stays up until the
    // event loop runs in WaitForPreview.
    EXPECT_TRUE(window->preview.Picture().Reading());
    EXPECT_EQ(window->preview.Picture().Graphic(), small) << "put in place outside the event loop";
    f.WaitForPreview();
    const QImage* image = ui::QtImageOf(window->preview.Picture().Graphic());
    ASSERT_NE(image, nullptr);
    // The 2048 by 2048 bitmap is kept at the preview's size, not at its own.
    EXPECT_EQ(image->size(), QSize(267, 200));
    // One entry means one change: the picture goes in complete, with no empty preview in between.
    EXPECT_EQ(shown, std::vector<QRgb>{0xFF336699u});
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());
    EXPECT_EQ(f.toolkit.RunningTimers(), 1) << "only the one-minute timer runs on";
}

// The later choice is the one shown, each time; the earlier one's picture
// never is, also when it was a large one still being read.
TEST_F(PreviewInBackground, ALaterChoiceSupersedesIt)
{
    for (const int first : {1, 2}) { // big.bmp, then broken.bmp (400 MB, never cut here)
        SCOPED_TRACE(window->imageList.Item(first));
        // Each round adds an entry of its own, so the one from the round before has to go first.
        shown.clear();
        window->imageList.UserSelect(first);
        window->imageList.UserSelect(0); // a.bmp
        f.WaitForPreview();
        // Had the first choice been put in place, even briefly, its pixel would stand before
        // a.bmp's.
        EXPECT_EQ(shown, std::vector<QRgb>{smallColour});
        EXPECT_FALSE(window->preview.Picture().Reading());
        EXPECT_TRUE(f.toolkit.messageBoxes.empty());
    }
}

// Cut short between the judging and the reading (while its 400 MB are
// read): reported as the preview reports a broken picture, naming it, and
// the picture is kept.
TEST_F(PreviewInBackground, BrokenInItsPixelsIsReportedAndThePictureKept)
{
    window->imageList.UserSelect(2); // broken.bmp
    // The cut has to follow the choice, which judges the file at its full length. With 4096 bytes
    // left, the failure comes from the reading of the pixels, and its box appears during the wait
    // below.
    std::filesystem::resize_file(f.images.Path() / "broken.bmp", 4096);
    f.WaitForPreview();
    ASSERT_EQ(f.toolkit.messageBoxes.size(), 1u);
    EXPECT_EQ(f.toolkit.messageBoxes[0].caption, "Error");
    EXPECT_EQ(f.toolkit.messageBoxes[0].text, "Unable to load broken.bmp due to Bitmap image is not valid");
    EXPECT_EQ(window->preview.Picture().Graphic(), small);
    // A failed reading does not announce a change, so nothing was recorded.
    EXPECT_TRUE(shown.empty());
}

// The program ends while the preview is read: the end does not wait for the
// reading, which stops, and nothing of it reaches the window that is gone.
TEST_F(PreviewInBackground, TheProgramMayEndWhileAPictureIsRead)
{
    window->imageList.UserSelect(2); // broken.bmp, 400 MB
    // If the reading were already over, the rest would prove nothing about ending the program in
    // the middle of it.
    ASSERT_TRUE(window->preview.Picture().Reading());
    // Disconnects the handler, which uses window, before the program and its windows are
    // destroyed.
    changed = {};
    // Under way (reading it all takes a good part of a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = std::chrono::steady_clock::now();
    f.program.reset();
    const auto took = std::chrono::steady_clock::now() - before;
    // The limit lies well below the time a full reading takes, yet leaves the reader room to
    // notice that it has to stop.
    EXPECT_LT(took, std::chrono::milliseconds(250)) << "the end waited for the reading";
    // Gives anything the reader may still have posted the chance to run now that the window is
    // gone; a late result would show up here as a box or a crash.
    f.toolkit.WaitAndRunPosted(std::chrono::milliseconds(100));
    EXPECT_TRUE(f.toolkit.messageBoxes.empty());
}
