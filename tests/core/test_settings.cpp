// The settings file and the desktop keys, read and written through the real
// profile files in a temporary settings directory.
#include <gtest/gtest.h>

#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "controls/file_list_box.h"
#include "core/errors.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace {

using namespace wallturn;

// Members are built from top to bottom and the later ones lean on the earlier: the profile files
// live in the temporary directory, the recording layer wraps them, and the list and the rotation
// come last. Moving one above what it uses would hand it an object not yet built. The rotation
// here has no view; tests that need one build their own on the same services.
struct Fixture {
    test::TempDir settings;
    platform::posix::PosixProfileService files{settings.Path().string()};
    // Notes each write as file/section/key=value, a refused one included, and otherwise works on
    // the real files, so a test can check both the order of the writes and the text they leave.
    test::RefusingProfileService profiles{files};
    test::RecordingWallpaperSetter desktop;
    // Start seeds the random numbers from the clock, so a fixed time gives a known state.
    test::FixedClock clock{12345};
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    controls::TFileListBox list{"FileListBox1", {}, *directories};
    core::Rotation rotation{core::RotationServices{profiles, desktop, clock, "/"}, list};

    void WinIni(const std::string& text) { settings.Write("WIN.INI", text); }
    void SettingsIni(const std::string& text) { settings.Write("wallturn.ini", text); }
};

TEST(ReadDesktopKeys, TakesTilingAndSplitsTheWallpaperPath)
{
    Fixture f;
    // The path is split after its last slash, which stays with the folder: "/home/ann/Pictures/"
    // and "sea.bmp".
    f.WinIni("[Desktop]\nTileWallpaper=1\nwallpaper=/home/ann/Pictures/sea.bmp\n");
    f.rotation.ReadDesktopKeys();
    EXPECT_EQ(f.rotation.StoredTileWallpaper(), 1);
    EXPECT_EQ(f.rotation.ImageFolder(), "/home/ann/Pictures/");
    EXPECT_EQ(f.rotation.CurrentFile(), "sea.bmp");
}

struct DesktopCase {
    const char* winIni; // nullptr: no file at all
    int tile;
    const char* directory;
    const char* file;
};

class ReadDesktopKeysTable : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(ReadDesktopKeysTable, DefaultsAndOddValues)
{
    Fixture f;
    const DesktopCase& c = GetParam();
    // Without this step the directory holds no WIN.INI at all, which has to read the same as a
    // file without the keys.
    if (c.winIni) f.WinIni(c.winIni);
    f.rotation.ReadDesktopKeys();
    EXPECT_EQ(f.rotation.StoredTileWallpaper(), c.tile);
    EXPECT_EQ(f.rotation.ImageFolder(), c.directory);
    EXPECT_EQ(f.rotation.CurrentFile(), c.file);
}

// A number other than 0 or 1 is kept as read, while text that is no number gives 0. A path without
// a slash is all file name and leaves the folder empty. The last row shows that section and key
// names match in any case, and that "$1" is read as hexadecimal 1.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDesktopKeysTable, ::testing::Values(
    DesktopCase{nullptr, 0, "", ""},
    DesktopCase{"[Other]\nTileWallpaper=1\n", 0, "", ""},
    DesktopCase{"[Desktop]\nTileWallpaper=yes\n", 0, "", ""},
    DesktopCase{"[Desktop]\nTileWallpaper=2\n", 2, "", ""},
    DesktopCase{"[Desktop]\nwallpaper=\n", 0, "", ""},
    DesktopCase{"[Desktop]\nwallpaper=sea.bmp\n", 0, "", "sea.bmp"},
    DesktopCase{"[desktop]\nWALLPAPER=/p/sea.bmp\ntilewallpaper=$1\n", 1, "/p/", "sea.bmp"}));

// What "TileWallpaper" holds is written back as read, and only a 1 has the
// desktop tile the picture; a click on the box makes it 1 or 0.
struct TilingCase {
    // The text goes through a number on its way, so the written form can differ from the stored
    // one: "01" is read as 1 and written as "1", and "yes" is read as 0.
    const char* stored;
    const char* written;
    platform::Placement placement;
};

class TilingTable : public ::testing::TestWithParam<TilingCase> {};

TEST_P(TilingTable, StoredValueIsWrittenBackAndOnlyOneTiles)
{
    Fixture f;
    const TilingCase& c = GetParam();
    f.WinIni(std::string("[Desktop]\nTileWallpaper=") + c.stored + "\nwallpaper=/pics/sea.bmp\n");
    f.rotation.ReadDesktopKeys();
    f.rotation.ApplyWallpaper();
    // The tile key is written ahead of the picture's path, so it is the first write on record.
    EXPECT_EQ(f.profiles.writes.front(), std::string("WIN.INI/Desktop/TileWallpaper=") + c.written);
    EXPECT_EQ(f.desktop.placements, std::vector<platform::Placement>{c.placement});

    // Centred has to come last, since the check after the loop expects the 0 it leaves.
    for (const platform::Placement clicked : {platform::Placement::Tiled, platform::Placement::Centred}) {
        f.rotation.SetPlacement(clicked);
        f.rotation.ApplyWallpaper();
        EXPECT_EQ(f.desktop.placements.back(), clicked);
    }
    // After three rounds of writing the file still has one line for each key: a write replaces the
    // old line and does not add another.
    EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=0\nwallpaper=/pics/sea.bmp\n");
}

// Only the number 1 tiles. "11" guards against looking at the first character alone, and "01"
// against comparing the text.
INSTANTIATE_TEST_SUITE_P(Cases, TilingTable, ::testing::Values(
    TilingCase{"1", "1", platform::Placement::Tiled},
    TilingCase{"0", "0", platform::Placement::Centred},
    TilingCase{"2", "2", platform::Placement::Centred},
    TilingCase{"-1", "-1", platform::Placement::Centred},
    TilingCase{"11", "11", platform::Placement::Centred},
    TilingCase{"01", "1", platform::Placement::Tiled},
    TilingCase{"yes", "0", platform::Placement::Centred},
    TilingCase{"", "0", platform::Placement::Centred}));

struct StyleCase {
    // Each line needs its own line break, because the "wallpaper" line is joined straight on.
    const char* desktopKeys; // the [Desktop] lines besides "wallpaper"
    platform::Placement placement;
};

class WallpaperStyleTable : public ::testing::TestWithParam<StyleCase> {};

// The style places an untiled picture; it is read and left as it stands.
TEST_P(WallpaperStyleTable, PlacesAnUntiledPictureAndIsLeftAsRead)
{
    Fixture f;
    const StyleCase& c = GetParam();
    // Kept for the last check, where the file must be the same to the byte. That works only while
    // a case gives TileWallpaper as a plain number: applying writes that key back, and would add
    // it if it were not there.
    const std::string winIni = std::string("[Desktop]\n") + c.desktopKeys + "wallpaper=/pics/sea.bmp\n";
    f.WinIni(winIni);
    f.rotation.ReadDesktopKeys();
    f.rotation.ApplyWallpaper();
    EXPECT_EQ(f.desktop.placements, std::vector<platform::Placement>{c.placement});
    // An equal file alone would not show that the key was left alone, as the same value written
    // again looks no different; the record of writes does.
    for (const std::string& write : f.profiles.writes)
        EXPECT_EQ(write.find("WallpaperStyle"), std::string::npos) << write;
    EXPECT_EQ(f.settings.Read("WIN.INI"), winIni);
}

// A tile value of 1 wins over the style, as with style 10 in the sixth row. With 2 the picture is
// not tiled and style 6 counts. Unlisted numbers, words and negative numbers fall back to centred.
INSTANTIATE_TEST_SUITE_P(Cases, WallpaperStyleTable, ::testing::Values(
    StyleCase{"TileWallpaper=0\n", platform::Placement::Centred},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=0\n", platform::Placement::Centred},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=2\n", platform::Placement::Stretched},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=6\n", platform::Placement::Fit},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=10\n", platform::Placement::Fill},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=22\n", platform::Placement::Span},
    StyleCase{"TileWallpaper=1\nWallpaperStyle=10\n", platform::Placement::Tiled},
    StyleCase{"TileWallpaper=2\nWallpaperStyle=6\n", platform::Placement::Fit},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=3\n", platform::Placement::Centred},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=fill\n", platform::Placement::Centred},
    StyleCase{"TileWallpaper=0\nWallpaperStyle=-6\n", platform::Placement::Centred}));

TEST(ReadSettings, DefaultsWithoutASettingsFile)
{
    Fixture f;
    f.WinIni("[Desktop]\nwallpaper=/pics/sea.bmp\n");
    // The desktop keys are read first because their folder stands in when the settings name none;
    // here that is "/pics/".
    f.rotation.ReadDesktopKeys();
    f.rotation.ReadSettings();
    EXPECT_EQ(f.rotation.Interval(), 15);
    EXPECT_EQ(f.rotation.StoredOrder(), 1);
    EXPECT_EQ(f.rotation.ImageFolder(), "/pics/");
}

// The numbers are what the rotation holds after reading, with no limit put on them.
struct SettingsCase {
    const char* ini;
    int scrollTime;
    int orderMode;
    const char* directory; // the desktop's directory is "/desk/"
};

class ReadSettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ReadSettingsTable, ValuesAreTakenAsStored)
{
    Fixture f;
    const SettingsCase& c = GetParam();
    f.WinIni("[Desktop]\nwallpaper=/desk/a.bmp\n");
    f.SettingsIni(c.ini);
    // This order matters: the settings replace the folder only if they have the key, so "/desk/"
    // must already be in place for the rows without one.
    f.rotation.ReadDesktopKeys();
    f.rotation.ReadSettings();
    EXPECT_EQ(f.rotation.Interval(), c.scrollTime);
    EXPECT_EQ(f.rotation.StoredOrder(), c.orderMode);
    EXPECT_EQ(f.rotation.ImageFolder(), c.directory);
}

// Text that is not a whole number in range falls back to the default: "30 min" gives 15, and so
// does 2147483648, one above the largest 32-bit value. Odd but readable numbers such as -5, 0 or
// 100 are kept.
INSTANTIATE_TEST_SUITE_P(Cases, ReadSettingsTable, ::testing::Values(
    SettingsCase{"[Settings]\nScrollTime=0x1E\nRandom=0\nImageDirectory=/img/\n", 30, 0, "/img/"},
    SettingsCase{"[Settings]\nScrollTime=30 min\n", 15, 1, "/desk/"},
    SettingsCase{"[Settings]\nScrollTime=-5\nRandom=5\n", -5, 5, "/desk/"},
    SettingsCase{"[Settings]\nScrollTime=0\nRandom=-1\n", 0, -1, "/desk/"},
    SettingsCase{"[Settings]\nScrollTime=100\n", 100, 1, "/desk/"},
    SettingsCase{"[Settings]\nScrollTime=2147483648\n", 15, 1, "/desk/"},
    // present but empty: the empty directory, not the desktop's
    SettingsCase{"[Settings]\nImageDirectory=\n", 15, 1, ""}));

TEST(ApplyWallpaper, WritesBothKeysThenCallsTheDesktop)
{
    Fixture f;
    // Nothing has been read here, so what is written comes from these three calls alone.
    f.rotation.SetPlacement(core::Placement::Tiled);
    f.rotation.SetImageFolder("/pics/");
    f.rotation.ChooseListedPicture("sea.bmp");
    f.rotation.ApplyWallpaper();
    EXPECT_EQ(f.profiles.writes, (std::vector<std::string>{"WIN.INI/Desktop/TileWallpaper=1",
                                                          "WIN.INI/Desktop/wallpaper=/pics/sea.bmp"}));
    EXPECT_EQ(f.desktop.calls, std::vector<std::string>{"/pics/sea.bmp"});
    // There was no file before, so the section heading comes from the write as well.
    EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=1\nwallpaper=/pics/sea.bmp\n");
}

// A folder and a name as they are set, and the one path that both the stored key and the desktop
// call must carry.
struct PathCase {
    const char* directory;
    const char* file;
    const char* path;
};

class WallpaperPathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(WallpaperPathTable, WrittenAndHandedOverAlike)
{
    Fixture f;
    const PathCase& c = GetParam();
    f.rotation.SetImageFolder(c.directory);
    f.rotation.ChooseListedPicture(c.file);
    f.rotation.ApplyWallpaper();
    // The next line indexes the first call, so the test has to stop here if there is none.
    ASSERT_EQ(f.desktop.calls.size(), 1u);
    EXPECT_EQ(f.desktop.calls[0], c.path);
    EXPECT_EQ(f.profiles.writes.back(), std::string("WIN.INI/Desktop/wallpaper=") + c.path);
}

// A slash is put in only between a folder that lacks one and a name that is not empty. Two empty
// parts give an empty path, which is still written and handed over.
INSTANTIATE_TEST_SUITE_P(Cases, WallpaperPathTable, ::testing::Values(
    PathCase{"/pics/", "sea.bmp", "/pics/sea.bmp"},
    // a stored directory without its final slash no longer runs into the name
    PathCase{"/pics", "sea.bmp", "/pics/sea.bmp"},
    PathCase{"/pics/", "", "/pics/"},
    PathCase{"/pics", "", "/pics"},
    PathCase{"", "sea.bmp", "sea.bmp"},
    PathCase{"", "", ""}));

TEST(ApplyWallpaper, HandsOverPathsLongerThan255Bytes)
{
    Fixture f;
    // The folder takes 302 bytes and the name 204, so the path has 506. Neither exists on disk,
    // and applying does not need them to.
    f.rotation.SetImageFolder("/" + std::string(300, 'd') + "/");
    f.rotation.ChooseListedPicture(std::string(200, 'f') + ".bmp");
    f.rotation.ApplyWallpaper();
    ASSERT_EQ(f.desktop.calls.size(), 1u);
    EXPECT_EQ(f.desktop.calls[0], f.rotation.ImageFolder() + f.rotation.CurrentFile());
}

TEST(ApplyWallpaper, ARefusedWriteStopsBeforeTheDesktopCall)
{
    for (const char* refused : {"TileWallpaper", "wallpaper"}) {
        SCOPED_TRACE(refused);
        // A new fixture for each key, so that the first pass leaves no file, record or refusal
        // behind for the second.
        Fixture f;
        f.WinIni("[Desktop]\nTileWallpaper=0\nwallpaper=/old/a.bmp\n");
        f.profiles.refusedKeys = {refused};
        f.rotation.SetPlacement(core::Placement::Tiled);
        f.rotation.SetImageFolder("/new/");
        f.rotation.ChooseListedPicture("b.bmp");
        // Caught by hand rather than with EXPECT_THROW, because the message has to be checked too;
        // FAIL leaves the test if nothing is thrown.
        try {
            f.rotation.ApplyWallpaper();
            FAIL() << "no failure";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), "Unable to write to WIN.INI");
        }
        EXPECT_TRUE(f.desktop.calls.empty());
        // With the tile key refused nothing has been written and 0 stays. With the path refused
        // the tile key has already gone through, so its new 1 remains beside the old path: the
        // first write is not taken back.
        const std::string tile = std::string(refused) == "TileWallpaper" ? "0" : "1";
        EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=" + tile + "\nwallpaper=/old/a.bmp\n");
    }
}

TEST(ApplyWallpaper, ANameWithALineBreakIsRefusedAndTheFileKept)
{
    Fixture f;
    const std::string before = "[Desktop]\nTileWallpaper=0\nwallpaper=/old/a.bmp\n";
    f.WinIni(before);
    f.rotation.SetImageFolder("/pics/");
    // Written as it stands, this name would end the "wallpaper" line and begin a [Settings]
    // section with a key of its own.
    f.rotation.ChooseListedPicture("evil\n[Settings]\nRandom=7.bmp");
    EXPECT_THROW(f.rotation.ApplyWallpaper(), core::Exception);
    EXPECT_TRUE(f.desktop.calls.empty());
    // The tile value was 0 before, so the text comes out the same whether or not that key was
    // written ahead of the refusal.
    EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=0\nwallpaper=/old/a.bmp\n");
}

TEST(SaveSettings, WritesTheThreeKeysInOrderUnchanged)
{
    Fixture f;
    // An interval of 0 is saved as 0; saving does not put it right or swap in the default.
    f.rotation.SetInterval(0);
    f.rotation.SetOrder(core::Order::InOrder);
    f.rotation.SetImageFolder("/pics/");
    f.rotation.SaveSettings();
    EXPECT_EQ(f.profiles.writes, (std::vector<std::string>{"wallturn.ini/Settings/ScrollTime=0",
                                                          "wallturn.ini/Settings/Random=0",
                                                          "wallturn.ini/Settings/ImageDirectory=/pics/"}));
    EXPECT_EQ(f.settings.Read("wallturn.ini"), "[Settings]\nScrollTime=0\nRandom=0\nImageDirectory=/pics/\n");
}

TEST(SaveSettings, ARefusedWriteLeavesTheLaterKeysAlone)
{
    Fixture f;
    f.SettingsIni("[Settings]\nScrollTime=5\nRandom=1\nImageDirectory=/old/\n");
    f.profiles.refusedKeys = {"ScrollTime"};
    f.rotation.SetInterval(9);
    f.rotation.SetOrder(core::Order::InOrder);
    f.rotation.SetImageFolder("/new/");
    try {
        f.rotation.SaveSettings();
        FAIL() << "no failure";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to wallturn.ini");
    }
    // The refused write is itself on record, so a count of one means that the two later keys were
    // not even tried.
    EXPECT_EQ(f.profiles.writes.size(), 1u);
    EXPECT_EQ(f.settings.Read("wallturn.ini"), "[Settings]\nScrollTime=5\nRandom=1\nImageDirectory=/old/\n");
}

TEST(SaveSettings, SettingsSurviveARoundTrip)
{
    Fixture f;
    // Only ScrollTime is there to be replaced. The other two keys have to be added inside
    // [Settings], without disturbing the note, the unknown key or the section that follows.
    f.SettingsIni("; my notes\n[Settings]\nScrollTime=5\nExtra=keep me\n[Other]\nx=1\n");
    f.rotation.SetInterval(42);
    f.rotation.SetOrder(core::Order::InOrder);
    // The space and both kinds of quote stand inside the value and must come back as they were.
    f.rotation.SetImageFolder("/a b/c'd\"e/");
    f.rotation.SaveSettings();

    // A second fixture has its own directory and a rotation with nothing set, so the values can
    // reach it only through the file's text.
    Fixture g;
    g.SettingsIni(f.settings.Read("wallturn.ini"));
    g.rotation.ReadSettings();
    EXPECT_EQ(g.rotation.Interval(), 42);
    EXPECT_EQ(g.rotation.StoredOrder(), 0);
    EXPECT_EQ(g.rotation.ImageFolder(), "/a b/c'd\"e/");
    const std::string text = f.settings.Read("wallturn.ini");
    EXPECT_NE(text.find("; my notes\n"), std::string::npos);
    EXPECT_NE(text.find("Extra=keep me\n"), std::string::npos);
    EXPECT_NE(text.find("[Other]\nx=1\n"), std::string::npos);
}

// A headless window: records the order of the start-up steps that belong to
// the window, with the state it sees at each.
class RecordingView : public core::RotationView {
public:
    // Set after the rotation is built, since the rotation takes the view in its constructor. It
    // must be in place before Start, as the steps below read through it without a check.
    const core::Rotation* rotation = nullptr;
    std::vector<std::string> steps;

    void ShowSettings() override
    {
        // The minutes left tell whether the countdown had been set by the time this step ran.
        steps.push_back("show state, minutes left " + std::to_string(rotation->MinutesLeft()));
    }
    void ShowPreview() override
    {
        steps.push_back("preview " + rotation->CurrentFile() + " at " + std::to_string(rotation->Position()));
    }
    void HideApplicationWindow() override { steps.push_back("hide taskbar button"); }
};

TEST(Start, RunsItsStepsInOrder)
{
    Fixture f;
    test::TempDir images;
    images.Write("a.bmp");
    images.Write("b.bmp");
    f.WinIni("[Desktop]\nwallpaper=" + images.WithSlash() + "b.bmp\n");
    f.SettingsIni("[Settings]\nScrollTime=7\n");
    RecordingView view;
    // The fixture's rotation has no view, so a second one is built on the same services and list.
    core::Rotation rotation{core::RotationServices{f.profiles, f.desktop, f.clock, "/"}, f.list, &view};
    view.rotation = &rotation;
    rotation.Start();

    // The state is still the clock's value, so start seeds but makes no draw.
    EXPECT_EQ(rotation.Random().State(), 12345u);
    // The first step still sees 0 minutes left, so the countdown is set only after it; by the end
    // it holds the stored 7. The picture named by the desktop keys, second of the two listed, is
    // found at 2.
    EXPECT_EQ(view.steps, (std::vector<std::string>{"show state, minutes left 0", "preview b.bmp at 2",
                                                        "hide taskbar button"}));
    EXPECT_EQ(rotation.MinutesLeft(), 7);
    EXPECT_EQ(rotation.Catalogue(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_TRUE(f.desktop.calls.empty());
    EXPECT_TRUE(f.profiles.writes.empty()) << "start-up writes nothing";
}

TEST(Start, AMissingImageDirectoryEndsTheSequence)
{
    Fixture f;
    test::TempDir root;
    // "gone" is not created under the temporary root, so the folder cannot be entered.
    f.WinIni("[Desktop]\nwallpaper=" + root.WithSlash() + "gone/sea.bmp\n");
    RecordingView view;
    core::Rotation rotation{core::RotationServices{f.profiles, f.desktop, f.clock, "/"}, f.list, &view};
    view.rotation = &rotation;
    try {
        rotation.Start();
        FAIL() << "no failure";
    } catch (const core::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_EQ(e.Message(), "File not found");
    }
    // The failure comes after the settings are shown and before the preview, so the two later
    // steps do not run.
    EXPECT_EQ(view.steps, std::vector<std::string>{"show state, minutes left 0"});
    EXPECT_EQ(rotation.Position(), -1);
    EXPECT_EQ(rotation.CurrentFile(), "sea.bmp");
    // The countdown holds the default 15 although start failed, while the position of -1 marks
    // that no catalogue was read.
    EXPECT_EQ(rotation.MinutesLeft(), 15);
    rotation.Tick();
    EXPECT_EQ(rotation.MinutesLeft(), 15) << "the countdown stands still without a catalogue";
}

// The picture is put back once the window has been drawn, not while it is
// being built, and also when a later step of start fails.
TEST(Start, PutsThePictureBackOnceTheWindowIsDrawnWhateverTheOtherStepsCameTo)
{
    // Keeps the step it is given without running it, so the test decides when the window counts as
    // drawn.
    class HoldingView : public core::RotationView {
    public:
        void OnceWindowDrawn(std::function<void()> step) override { held.push_back(std::move(step)); }
        std::vector<std::function<void()>> held;
    };
    Fixture f;
    test::TempDir root;
    f.WinIni("[Desktop]\nwallpaper=" + root.WithSlash() + "gone/sea.bmp\nWallpaperStyle=6\n");
    HoldingView view;
    core::Rotation rotation{core::RotationServices{f.profiles, f.desktop, f.clock, "/"}, f.list, &view};
    EXPECT_THROW(rotation.Start(), core::EInOutError);
    EXPECT_TRUE(f.desktop.restored.empty()) << "nothing before the window is drawn";
    // front() below needs an entry, and a single one shows that the step is handed over once.
    ASSERT_EQ(view.held.size(), 1u);
    // Start has already ended with an exception by now, so the step must carry what it needs and
    // not count on the rest of start.
    view.held.front()();
    EXPECT_EQ(f.desktop.restored, std::vector<std::string>{root.WithSlash() + "gone/sea.bmp"});
    EXPECT_EQ(f.desktop.restoredPlacements, std::vector<core::Placement>{core::Placement::Fit});
}

// What start asks the desktop to put back: the picture and placement the
// desktop keys name, before the settings' folder or a missing folder can
// change or stop anything; nothing where the keys name no picture.
struct RestoreCase {
    const char* label;
    std::string desktopKeys; // after "wallpaper=" + the folder, or whole when it starts with '['
    // When empty, no settings file is written and the picture's own folder is the one listed.
    std::string settings;
    bool restored;
    // Checked only where a picture is restored; in the other rows it has no effect.
    core::Placement placement;
};

class StartRestores : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(StartRestores, ThePictureTheDesktopKeysName)
{
    const RestoreCase& row = GetParam();
    Fixture f;
    test::TempDir images;
    images.Write("sea.bmp");
    const std::string named = images.WithSlash() + "sea.bmp";
    f.WinIni(row.desktopKeys.front() == '[' ? row.desktopKeys
                                             : "[Desktop]\nwallpaper=" + named + "\n" + row.desktopKeys);
    if (!row.settings.empty()) f.SettingsIni(row.settings);
    // Only the failure to enter a folder is let through, for the row that lists a folder that is
    // not there. An exception of another type still fails the test.
    try {
        f.rotation.Start();
    } catch (const core::EInOutError&) {
        // A folder that cannot be entered fails start after the restore.
    }
    if (row.restored) {
        // Comparing the whole list also shows that the picture is put back just once.
        EXPECT_EQ(f.desktop.restored, std::vector<std::string>{named});
        EXPECT_EQ(f.desktop.restoredPlacements, std::vector<core::Placement>{row.placement});
    } else {
        // The text after << is worked out only if the check fails, when the list has an entry, so
        // front() is not reached on an empty one.
        EXPECT_TRUE(f.desktop.restored.empty()) << f.desktop.restored.front();
    }
    // Putting a picture back is recorded apart from an ordinary change, so this list stays empty
    // even in the rows that restore one.
    EXPECT_TRUE(f.desktop.calls.empty()) << "start makes no change of its own";
    EXPECT_TRUE(f.profiles.writes.empty()) << "start-up writes nothing";
}

// "Spanned" has no tile key, which reads as 0 and lets the style decide. The last two rows name no
// picture: one lacks the key, and the other's path ends in a slash, which leaves the file name
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartRestores,
    ::testing::Values(
        RestoreCase{"Centred", "", "", true, core::Placement::Centred},
        RestoreCase{"Tiled", "TileWallpaper=1\nWallpaperStyle=10\n", "", true, core::Placement::Tiled},
        RestoreCase{"Filled", "TileWallpaper=0\nWallpaperStyle=10\n", "", true, core::Placement::Fill},
        RestoreCase{"Spanned", "WallpaperStyle=22\n", "", true, core::Placement::Span},
        // The settings' folder is where the list is read, not what the desktop showed.
        RestoreCase{"ElsewhereListed", "WallpaperStyle=6\n", "[Settings]\nImageDirectory=/nowhere/at/all/\n", true,
                    core::Placement::Fit},
        RestoreCase{"NoPictureNamed", "[Desktop]\nTileWallpaper=1\n", "", false, core::Placement::Tiled},
        RestoreCase{"OnlyAFolderNamed", "[Desktop]\nwallpaper=/tmp/\n", "", false, core::Placement::Centred}),
    [](const ::testing::TestParamInfo<RestoreCase>& row) { return std::string(row.param.label); });

} // namespace
