// The Preferences window on real services: each choice reaches its key in
// WIN.INI or wallturn.ini, or the autostart entry, and its effect on the
// rotation, the list, the preview and the desktop; Cancel writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/preferences_window.h"
#include "app_fixture.h"
#include "platform/common/profile_keys.h"
#include "support/bitmap_files.h"
#include "support/kind_files.h"

namespace {

using namespace wallturn;
using platform::Placement;
using test::OptionsFixture;

// Writes one picture of each of the four kinds and a WIN.INI that names a.bmp as the wallpaper. No
// Mask is set here, and the tests below then find a.bmp alone in the list, so the other three
// files stay out until their kinds are ticked. Call it before Start, so that the program starts on
// this folder; style "0" comes up as Centred.
void MixedFolder(OptionsFixture& f, const std::string& style = "0")
{
    f.images.Write("a.bmp", test::MakeBitmap(test::BitmapLayout{}));
    f.images.Write("b.jpg", test::SmallJpeg());
    f.images.Write("c.png", test::SmallPng());
    f.images.Write("d.webp", test::SmallWebP());
    f.WinIni("[Desktop]\nwallpaper=" + f.images.WithSlash() + "a.bmp\nWallpaperStyle=" + style + "\n");
}

// Reads the entries from the list control itself, not from the rotation's catalogue, so a test
// sees what the user would see in the window, in the same order.
std::vector<std::string> Listed(app::TWallturnOptions& w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w.imageList.Count(); ++i) names.push_back(w.imageList.Item(i));
    return names;
}

// Reads the stored value back from the settings file. The default "(none)" lets a key that was
// never written be told from one written with some other value.
std::string Key(OptionsFixture& f, const char* file, const char* section, const char* key)
{
    return f.files.ReadString(file, section, key, "(none)");
}

// Only builds the path. Whether the entry, or even its folder, exists is left to the caller to
// check.
std::filesystem::path AutostartEntry(OptionsFixture& f) { return f.config.Path() / "autostart" / "wallturn.desktop"; }

// Opens the window from the File menu, as the user does.
app::TPreferences& OpenFromMenu(OptionsFixture& f)
{
    // The click runs inside Dispatch, so a failure in the handler ends in a message box that the
    // toolkit records, and not as an exception thrown through the test. The tests keep the
    // returned reference and use it again after a later opening, so the program must go on using
    // the same window object.
    f.Application().Dispatch([&] { f.program->Options().preferencesMenuItem->Click(); });
    return f.program->Preferences();
}

// Style 10 and a mask of two kinds are set before the start, so neither the placement nor the
// ticks can pass by being at their defaults: 10 must select Fill, and the mask must tick the
// bitmap and PNG boxes and leave the JPEG and WebP boxes empty.
TEST(PreferencesMenu, StandsAboveExitAndOpensTheWindowWithTheSettingsAsTheyAre)
{
    OptionsFixture f;
    MixedFolder(f, "10");
    f.SettingsIni("[Settings]\nMask=*.bmp;*.png\n");
    auto& w = f.Start();
    const auto& items = w.fileMenu->Items;
    // An assertion that stops the test, because the next two lines index both entries.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Caption, "&Preferences...");
    EXPECT_EQ(items[1]->Caption, "&Exit");

    auto& p = OpenFromMenu(f);
    EXPECT_TRUE(p.Visible());
    // Compares the caption at the selected index, so the test holds the text the user reads to the
    // style in WIN.INI, whatever the item's number is.
    EXPECT_EQ(p.placementGroup.Items()[static_cast<std::size_t>(p.placementGroup.ItemIndex())], "F&ill");
    EXPECT_TRUE(p.bitmapBox.Checked());
    EXPECT_FALSE(p.jpegBox.Checked());
    EXPECT_TRUE(p.pngBox.Checked());
    EXPECT_FALSE(p.webpBox.Checked());
    EXPECT_FALSE(p.logInBox.Checked());
}

TEST(PreferencesMenu, ChosenAgainWhileOpenItKeepsTheChoicesMadeInIt)
{
    OptionsFixture f;
    MixedFolder(f);
    f.Start();
    auto& p = OpenFromMenu(f);
    // Neither choice is saved before the menu item is chosen again. If the second opening loaded
    // the settings afresh, the selection would fall back to item 0 and the WebP box to unticked.
    p.placementGroup.UserSelect(2);
    p.webpBox.UserToggle();
    OpenFromMenu(f);
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.placementGroup.ItemIndex(), 2);
    EXPECT_TRUE(p.webpBox.Checked());
}

// Each placement is written as the style that places it, taken by the
// preview's layout and handed to the desktop at the next change.
TEST(PreferencesPlacement, EachItemWritesItsStyleAndTheNextChangeTakesIt)
{
    // The item's place in the group is not the number written: item 1 writes "6" and item 3 writes
    // "2". The style is compared as text, as it stands in the file.
    const struct {
        int item;
        const char* style;
        Placement placement;
    } cases[] = {{0, "0", Placement::Centred},
                 {1, "6", Placement::Fit},
                 {2, "10", Placement::Fill},
                 {3, "2", Placement::Stretched},
                 {4, "22", Placement::Span}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        OptionsFixture f;
        // The starting style must differ from the one chosen, or the test would pass without any
        // write. Item 0 writes "0", so that case starts from "2"; the other cases start from "0".
        MixedFolder(f, c.item == 0 ? "2" : "0");
        auto& w = f.Start();
        f.WaitForPreview();
        auto& p = OpenFromMenu(f);
        p.placementGroup.UserSelect(c.item);
        f.Application().Dispatch([&] { p.okButton.Click(); });
        EXPECT_FALSE(p.Visible());
        EXPECT_EQ(Key(f, "WIN.INI", "Desktop", "WallpaperStyle"), c.style);
        // The rotation takes the placement as soon as OK is clicked; the desktop gets it later,
        // with the next picture.
        EXPECT_EQ(w.rotation.GetPlacement(), c.placement);
        EXPECT_TRUE(f.toolkit.messageBoxes.empty()) << f.LastBoxText();
        // Steps the rotation by hand, which makes the desktop receive a picture and, with it, the
        // placement. The last recorded placement is then the one that belongs to this step.
        w.onNextPicture();
        ASSERT_FALSE(f.desktop.placements.empty());
        EXPECT_EQ(f.desktop.placements.back(), c.placement);
    }
}

// Tiling has its own key, so two values are at work: TileWallpaper=1 decides the placement now,
// and WallpaperStyle decides it once tiling is off. Choosing item 1 writes "6" and the rotation
// still reports Tiled.
TEST(PreferencesPlacement, TiledStaysTiledAndOnlyTheStyleUnderneathChanges)
{
    OptionsFixture f;
    MixedFolder(f);
    f.WinIni("[Desktop]\nwallpaper=" + f.images.WithSlash() + "a.bmp\nTileWallpaper=1\n");
    auto& w = f.Start();
    auto& p = OpenFromMenu(f);
    p.placementGroup.UserSelect(1);
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_EQ(Key(f, "WIN.INI", "Desktop", "WallpaperStyle"), "6");
    EXPECT_EQ(Key(f, "WIN.INI", "Desktop", "TileWallpaper"), "1");
    EXPECT_EQ(w.rotation.GetPlacement(), Placement::Tiled);
    // With tiling switched off, the style written above comes through: 6 gives Fit. It shows that
    // the rotation took the new style while it was tiled, and did not merely leave it in the file.
    w.tileCheckBox.UserToggle();
    EXPECT_EQ(w.rotation.GetPlacement(), Placement::Fit);
}

TEST(PreferencesKinds, TheTickedKindsAreWrittenAndTheFolderListedAgainForThem)
{
    OptionsFixture f;
    MixedFolder(f);
    auto& w = f.Start();
    f.WaitForPreview();
    // The starting point for what follows: without a mask in the settings the list holds the
    // bitmap alone, though all four files are in the folder.
    ASSERT_EQ(Listed(w), std::vector<std::string>{"a.bmp"});

    auto& p = OpenFromMenu(f);
    p.pngBox.UserToggle();
    p.webpBox.UserToggle();
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_TRUE(f.toolkit.messageBoxes.empty()) << f.LastBoxText();
    EXPECT_EQ(Key(f, "wallturn.ini", "Settings", "Mask"), "*.bmp;*.png;*.webp");
    // The JPEG file stays out, since its box was never ticked; the three others are listed without
    // a restart.
    EXPECT_EQ(Listed(w), (std::vector<std::string>{"a.bmp", "c.png", "d.webp"}));
    ASSERT_FALSE(f.desktop.kinds.empty());
    // The kinds are combined as bits, so this compares the whole set: a missing kind or an extra
    // JPEG would both fail.
    EXPECT_TRUE(f.desktop.kinds.back() == (picture::Kind::Bitmap | picture::Kind::Png | picture::Kind::WebP));

    // The preview and the desktop take the new kind.
    w.imageList.UserSelect(1);
    // Entry 1 is now c.png. The preview must have finished before its picture is examined, hence
    // the wait.
    f.WaitForPreview();
    EXPECT_TRUE(f.toolkit.messageBoxes.empty()) << f.LastBoxText();
    EXPECT_FALSE(w.preview.Picture().Empty());
    w.okButton.Click();
    EXPECT_EQ(f.desktop.calls.back(), f.images.WithSlash() + "c.png");

    // Unticking the bitmaps and the PNG leaves the WebP file alone listed;
    // the current picture, gone from the list, gives way to it.
    OpenFromMenu(f);
    // The boxes reopen with bitmap, PNG and WebP ticked, as the last OK left them. Two toggles
    // therefore leave WebP alone, and the mask shrinks to "*.webp".
    p.bitmapBox.UserToggle();
    p.pngBox.UserToggle();
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_EQ(Key(f, "wallturn.ini", "Settings", "Mask"), "*.webp");
    EXPECT_EQ(Listed(w), std::vector<std::string>{"d.webp"});
    EXPECT_EQ(w.rotation.CurrentFile(), "d.webp");
}

// The window always keeps at least one kind ticked, so OK can't write an empty mask. Traced: the
// bitmap box is the last one ticked, so its toggle is refused with a beep; once JPEG is ticked the
// bitmap box gives way; JPEG is then the last one and is refused in turn, which makes two beeps.
TEST(PreferencesKinds, TheLastTickedKindCannotBeUnticked)
{
    OptionsFixture f;
    MixedFolder(f);
    f.Start();
    auto& p = OpenFromMenu(f);
    p.bitmapBox.UserToggle();
    EXPECT_TRUE(p.bitmapBox.Checked());
    EXPECT_EQ(f.toolkit.beeps, 1);
    p.jpegBox.UserToggle();
    p.bitmapBox.UserToggle();
    EXPECT_FALSE(p.bitmapBox.Checked()) << "another kind is ticked";
    p.jpegBox.UserToggle();
    EXPECT_TRUE(p.jpegBox.Checked());
    EXPECT_EQ(f.toolkit.beeps, 2);
}

// A mask typed by hand is kept while its kinds are left as they were, and
// replaced once they are changed.
TEST(PreferencesKinds, AHandMadeMaskIsKeptUntilTheKindsChange)
{
    OptionsFixture f;
    MixedFolder(f);
    // The patterns tick the boxes by their extensions, whatever their case: "b*.JPG" ticks JPEG
    // and "x?.png" ticks PNG. The part before the full stop has no box to show it, so rebuilding
    // the mask from the boxes would lose it.
    f.SettingsIni("[Settings]\nMask=b*.JPG;x?.png\n");
    auto& w = f.Start();
    auto& p = OpenFromMenu(f);
    EXPECT_TRUE(p.jpegBox.Checked());
    EXPECT_TRUE(p.pngBox.Checked());
    EXPECT_FALSE(p.bitmapBox.Checked());
    // A change of placement gives OK something to write while the kinds stay as they were; the
    // mask must survive it letter for letter.
    p.placementGroup.UserSelect(1);
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_EQ(Key(f, "wallturn.ini", "Settings", "Mask"), "b*.JPG;x?.png");
    EXPECT_EQ(w.rotation.Mask(), "b*.JPG;x?.png");

    OpenFromMenu(f);
    p.webpBox.UserToggle();
    p.webpBox.UserToggle(); // back as it was: the kinds did not change
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_EQ(Key(f, "wallturn.ini", "Settings", "Mask"), "b*.JPG;x?.png");

    OpenFromMenu(f);
    p.bitmapBox.UserToggle();
    f.Application().Dispatch([&] { p.okButton.Click(); });
    // Now the mask is rebuilt from the ticked kinds. JPEG brings four patterns, and the bitmap
    // pattern comes first though its box was ticked last, so the order is that of the boxes. The
    // narrower "b*" and "x?" are gone, which is why c.png is listed.
    EXPECT_EQ(Key(f, "wallturn.ini", "Settings", "Mask"), "*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif;*.png");
    EXPECT_EQ(Listed(w), (std::vector<std::string>{"a.bmp", "b.jpg", "c.png"}));
}

TEST(PreferencesLogIn, TickingWritesTheEntryAndUntickingRemovesIt)
{
    OptionsFixture f;
    MixedFolder(f);
    f.Start();
    auto& p = OpenFromMenu(f);
    p.logInBox.UserToggle();
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_TRUE(f.toolkit.messageBoxes.empty()) << f.LastBoxText();
    ASSERT_TRUE(std::filesystem::exists(AutostartEntry(f)));
    // The line breaks at both ends of the searched text make it match a whole line: extra
    // arguments, or a key that merely ends in "Exec", would not pass. The program is started with
    // --hidden.
    EXPECT_NE(f.config.Read("autostart/wallturn.desktop").find("\nExec=\"/usr/local/bin/wallturn\" --hidden\n"),
              std::string::npos);

    OpenFromMenu(f);
    // The box is ticked again on reopening because the entry now exists, so this toggle unticks
    // it.
    EXPECT_TRUE(p.logInBox.Checked());
    p.logInBox.UserToggle();
    f.Application().Dispatch([&] { p.okButton.Click(); });
    EXPECT_FALSE(std::filesystem::exists(AutostartEntry(f)));
    // The folder itself is expected to remain; just the entry is removed from it. If the folder
    // were gone, is_empty would throw and fail the test.
    EXPECT_TRUE(std::filesystem::is_empty(f.config.Path() / "autostart")) << "no temporary file is left";
}

TEST(PreferencesCancel, CancelAndEscapeWriteNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        OptionsFixture f;
        MixedFolder(f);
        auto& w = f.Start();
        f.WaitForPreview();
        // Both counts are taken after start-up and the first preview, so that anything written or
        // set while starting is not mistaken for an effect of the window.
        const std::size_t writesBefore = f.profiles.writes.size();
        const std::size_t changesBefore = f.desktop.calls.size();
        auto& p = OpenFromMenu(f);
        p.Activated();
        // One choice is changed for each place OK would write to: the style in WIN.INI, the mask
        // in wallturn.ini and the autostart entry. A stray write to any of them would show below.
        p.placementGroup.UserSelect(4);
        p.pngBox.UserToggle();
        p.logInBox.UserToggle();
        f.Application().Dispatch([&] {
            if (escape)
                p.KeyEscape();
            else
                p.cancelButton.Click();
        });
        EXPECT_FALSE(p.Visible());
        EXPECT_EQ(f.profiles.writes.size(), writesBefore);
        EXPECT_EQ(f.desktop.calls.size(), changesBefore);
        // Not even the folder may be made, so the check is on the folder and not on the entry
        // inside it.
        EXPECT_FALSE(std::filesystem::exists(f.config.Path() / "autostart"));
        EXPECT_EQ(w.rotation.GetPlacement(), Placement::Centred);
        EXPECT_EQ(Listed(w), std::vector<std::string>{"a.bmp"});

        // Opened again, it shows the settings, not what was cancelled.
        OpenFromMenu(f);
        EXPECT_EQ(p.placementGroup.ItemIndex(), 0);
        EXPECT_FALSE(p.pngBox.Checked());
        EXPECT_FALSE(p.logInBox.Checked());
    }
}

TEST(PreferencesKeyboard, EnterIsOkFromACheckBoxAndTheTabOrderRunsDownTheWindow)
{
    OptionsFixture f;
    MixedFolder(f);
    f.Start();
    auto& p = OpenFromMenu(f);
    p.Activated();
    std::vector<std::string> order;
    for (const controls::TControl* control : p.TabOrderList()) order.push_back(control->Name());
    // The order is compared by control names. A control added to the window must be given its
    // place here too.
    EXPECT_EQ(order, (std::vector<std::string>{"PlacementGroup", "BitmapBox", "JpegBox", "PngBox", "WebPBox",
                                               "LogInBox", "OKButton", "CancelButton"}));
    // After activation the focus is on the first control of the order. Two steps forward, past
    // BitmapBox, then reach JpegBox.
    EXPECT_EQ(p.ActiveControl(), &p.placementGroup);
    p.SelectNext(true);
    p.SelectNext(true);
    ASSERT_EQ(p.ActiveControl(), &p.jpegBox);
    p.jpegBox.UserToggle();
    // The focus is on a check box, not on OK, yet Enter must save and close: the mask gains the
    // four JPEG patterns.
    f.Application().Dispatch([&] { p.KeyEnter(); });
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(Key(f, "wallturn.ini", "Settings", "Mask"), "*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif");
}

// A refused write names what refused it, as the options window's do, and
// the window stays open with the choices in it.
TEST(PreferencesRefusal, ARefusedWriteIsReportedAndTheWindowStays)
{
    {
        // Each of the three blocks has its own fixture, so a refusal set up in one can't reach the
        // next.
        OptionsFixture f;
        MixedFolder(f);
        auto& w = f.Start();
        // Set after the start, so that start-up runs undisturbed and the refusal meets OK alone.
        f.profiles.refusedKeys = {"WallpaperStyle"};
        auto& p = OpenFromMenu(f);
        p.placementGroup.UserSelect(3);
        f.Application().Dispatch([&] { p.okButton.Click(); });
        EXPECT_EQ(f.LastBoxText(), "Unable to write to WIN.INI.");
        EXPECT_TRUE(p.Visible());
        EXPECT_EQ(w.rotation.GetPlacement(), Placement::Centred) << "a refused style is not taken";
    }
    {
        OptionsFixture f;
        MixedFolder(f);
        auto& w = f.Start();
        f.profiles.refusedKeys = {"Mask"};
        auto& p = OpenFromMenu(f);
        p.pngBox.UserToggle();
        f.Application().Dispatch([&] { p.okButton.Click(); });
        EXPECT_EQ(f.LastBoxText(), "Unable to write to wallturn.ini.");
        EXPECT_TRUE(p.Visible());
        // The list still matches the mask that was in force before: the write has to succeed
        // before the folder is listed again.
        EXPECT_EQ(Listed(w), std::vector<std::string>{"a.bmp"}) << "a refused mask is not taken";
    }
    {
        OptionsFixture f;
        MixedFolder(f);
        f.Start();
        // A file where the autostart folder should be: the entry cannot go in.
        f.config.Write("autostart", "not a folder");
        auto& p = OpenFromMenu(f);
        p.logInBox.UserToggle();
        f.Application().Dispatch([&] { p.okButton.Click(); });
        // The autostart entry is reported by its full path, unlike the two settings files above,
        // which are named by file name alone.
        EXPECT_EQ(f.LastBoxText(), "Unable to write to " + (f.config.Path() / "autostart" / "wallturn.desktop").string() + ".");
        EXPECT_TRUE(p.Visible());
    }
}

} // namespace
