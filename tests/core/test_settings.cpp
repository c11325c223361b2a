// The settings file and the desktop keys, read and written through the real
// profile files in a temporary settings directory.
#include <gtest/gtest.h>

#include <memory>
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

// Members are built from top to bottom and later ones refer to earlier ones: profiles wraps files,
// and rotation takes profiles, desktop, clock and list. Moving rotation up would hand it objects
// that are not yet built.
struct Fixture {
    test::TempDir settings;
    platform::posix::PosixProfileService files{settings.Path().string()};
    test::RefusingProfileService profiles{files};
    test::RecordingWallpaperSetter desktop;
    // FormCreate seeds the random generator from this value.
    test::FixedClock clock{12345};
    std::unique_ptr<platform::DirectoryService> directories = platform::CreateDirectoryService();
    controls::TFileListBox list{"FileListBox1", {}, *directories};
    core::Rotation rotation{core::RotationServices{profiles, desktop, clock, "/"}, list};

    // Writes straight to the directory, past profiles, so prepared text does not show up in
    // profiles.writes.
    void WinIni(const std::string& text) { settings.Write("WIN.INI", text); }
    void SettingsIni(const std::string& text) { settings.Write("wallturn.ini", text); }
};

TEST(ReadDesktopSettings, TakesTilingAndSplitsTheWallpaperPath)
{
    Fixture f;
    f.WinIni("[Desktop]\nTileWallpaper=1\nwallpaper=/home/ann/Pictures/sea.bmp\n");
    f.rotation.ReadDesktopSettings();
    EXPECT_EQ(f.rotation.FTileWallpaper, 1);
    EXPECT_EQ(f.rotation.FImageDirectory, "/home/ann/Pictures/");
    EXPECT_EQ(f.rotation.FCurrentFile, "sea.bmp");
}

struct DesktopCase {
    const char* winIni; // nullptr: no file at all
    int tile;
    const char* directory;
    const char* file;
};

class ReadDesktopSettingsTable : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(ReadDesktopSettingsTable, DefaultsAndOddValues)
{
    Fixture f;
    const DesktopCase& c = GetParam();
    if (c.winIni) f.WinIni(c.winIni);
    f.rotation.ReadDesktopSettings();
    EXPECT_EQ(f.rotation.FTileWallpaper, c.tile);
    EXPECT_EQ(f.rotation.FImageDirectory, c.directory);
    EXPECT_EQ(f.rotation.FCurrentFile, c.file);
}

// Text that is no number, such as yes, gives 0, while 2 is kept as it is. The last row shows that
// section and key names match in any case and that $1 reads as hexadecimal 1.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDesktopSettingsTable, ::testing::Values(
    DesktopCase{nullptr, 0, "", ""},
    DesktopCase{"[Other]\nTileWallpaper=1\n", 0, "", ""},
    DesktopCase{"[Desktop]\nTileWallpaper=yes\n", 0, "", ""},
    DesktopCase{"[Desktop]\nTileWallpaper=2\n", 2, "", ""},
    DesktopCase{"[Desktop]\nwallpaper=\n", 0, "", ""},
    DesktopCase{"[Desktop]\nwallpaper=sea.bmp\n", 0, "", "sea.bmp"},
    DesktopCase{"[desktop]\nWALLPAPER=/p/sea.bmp\ntilewallpaper=$1\n", 1, "/p/", "sea.bmp"}));

// With no stored values the interval is 15 and the order 1, and the directory stays the one that
// ReadDesktopSettings took from the wallpaper path.
TEST(LoadSettings, DefaultsWithoutASettingsFile)
{
    Fixture f;
    f.WinIni("[Desktop]\nwallpaper=/pics/sea.bmp\n");
    f.rotation.ReadDesktopSettings();
    f.rotation.LoadSettings();
    EXPECT_EQ(f.rotation.FScrollTime, 15);
    EXPECT_EQ(f.rotation.FOrderMode, 1);
    EXPECT_EQ(f.rotation.FImageDirectory, "/pics/");
}

struct SettingsCase {
    const char* ini;
    int scrollTime;
    int orderMode;
    const char* directory; // the desktop's directory is "/desk/"
};

class LoadSettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(LoadSettingsTable, ValuesAreTakenAsStored)
{
    Fixture f;
    const SettingsCase& c = GetParam();
    f.WinIni("[Desktop]\nwallpaper=/desk/a.bmp\n");
    f.SettingsIni(c.ini);
    // When the ImageDirectory key is absent, the directory found here is what remains after
    // LoadSettings, so the desktop has to be read first.
    f.rotation.ReadDesktopSettings();
    f.rotation.LoadSettings();
    EXPECT_EQ(f.rotation.FScrollTime, c.scrollTime);
    EXPECT_EQ(f.rotation.FOrderMode, c.orderMode);
    EXPECT_EQ(f.rotation.FImageDirectory, c.directory);
}

// Nothing is clamped: -5, 0 and 100 arrive as stored. Text that the number rules refuse gives the
// default 15, be it 30 min with its trailing word or 2147483648, one above the largest 32-bit
// value.
INSTANTIATE_TEST_SUITE_P(Cases, LoadSettingsTable, ::testing::Values(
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
    f.rotation.FTileWallpaper = 1;
    f.rotation.FImageDirectory = "/pics/";
    f.rotation.FCurrentFile = "sea.bmp";
    f.rotation.ApplyWallpaper();
    // Each record reads file/section/key=value, in the order of the calls.
    EXPECT_EQ(f.profiles.writes, (std::vector<std::string>{"WIN.INI/Desktop/TileWallpaper=1",
                                                          "WIN.INI/Desktop/wallpaper=/pics/sea.bmp"}));
    EXPECT_EQ(f.desktop.calls, std::vector<std::string>{"/pics/sea.bmp"});
    EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=1\nwallpaper=/pics/sea.bmp\n");
}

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
    f.rotation.FImageDirectory = c.directory;
    f.rotation.FCurrentFile = c.file;
    f.rotation.ApplyWallpaper();
    ASSERT_EQ(f.desktop.calls.size(), 1u);
    EXPECT_EQ(f.desktop.calls[0], c.path);
    // The wallpaper key is written second, so the last record is the one with the path.
    EXPECT_EQ(f.profiles.writes.back(), std::string("WIN.INI/Desktop/wallpaper=") + c.path);
}

// A delimiter is added between two non-empty parts that lack one: /pics with sea.bmp gains a
// slash, /pics with an empty name stays as it is.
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
    // The directory has 302 bytes and the name 204, 506 together. Neither exists on disk, and the
    // path is still handed over whole.
    f.rotation.FImageDirectory = "/" + std::string(300, 'd') + "/";
    f.rotation.FCurrentFile = std::string(200, 'f') + ".bmp";
    f.rotation.ApplyWallpaper();
    ASSERT_EQ(f.desktop.calls.size(), 1u);
    EXPECT_EQ(f.desktop.calls[0], f.rotation.FImageDirectory + f.rotation.FCurrentFile);
}

TEST(ApplyWallpaper, ARefusedWriteStopsBeforeTheDesktopCall)
{
    for (const char* refused : {"TileWallpaper", "wallpaper"}) {
        SCOPED_TRACE(refused);
        // A new fixture for each pass keeps the files, records and refused keys of the first pass
        // out of the second.
        Fixture f;
        f.WinIni("[Desktop]\nTileWallpaper=0\nwallpaper=/old/a.bmp\n");
        f.profiles.refusedKeys = {refused};
        f.rotation.FTileWallpaper = 1;
        f.rotation.FImageDirectory = "/new/";
        f.rotation.FCurrentFile = "b.bmp";
        try {
            f.rotation.ApplyWallpaper();
            FAIL() << "no failure";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), "Unable to write to WIN.INI");
        }
        EXPECT_TRUE(f.desktop.calls.empty());
        // TileWallpaper is written first. If it is refused, the file keeps 0; if wallpaper is
        // refused, the new 1 is already stored and is not rolled back, so the file then holds the
        // new tiling beside the old path.
        const std::string tile = std::string(refused) == "TileWallpaper" ? "0" : "1";
        EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=" + tile + "\nwallpaper=/old/a.bmp\n");
    }
}

TEST(ApplyWallpaper, ANameWithALineBreakIsRefusedAndTheFileKept)
{
    Fixture f;
    const std::string before = "[Desktop]\nTileWallpaper=0\nwallpaper=/old/a.bmp\n";
    f.WinIni(before);
    f.rotation.FImageDirectory = "/pics/";
    // Stored as it stands, this name would spread over three lines: the wallpaper path ending in
    // evil, a [Settings] header and a Random key. The write must therefore fail as a whole.
    f.rotation.FCurrentFile = "evil\n[Settings]\nRandom=7.bmp";
    EXPECT_THROW(f.rotation.ApplyWallpaper(), core::Exception);
    EXPECT_TRUE(f.desktop.calls.empty());
    EXPECT_EQ(f.settings.Read("WIN.INI"), "[Desktop]\nTileWallpaper=0\nwallpaper=/old/a.bmp\n");
}

TEST(SaveSettings, WritesTheThreeKeysInOrderUnchanged)
{
    Fixture f;
    // Both zeros must be stored as they are and not be taken for unset values, whose defaults
    // would be 15 and 1.
    f.rotation.FScrollTime = 0;
    f.rotation.FOrderMode = 0;
    f.rotation.FImageDirectory = "/pics/";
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
    f.rotation.FScrollTime = 9;
    f.rotation.FOrderMode = 0;
    f.rotation.FImageDirectory = "/new/";
    try {
        f.rotation.SaveSettings();
        FAIL() << "no failure";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to wallturn.ini");
    }
    // The refused attempt is recorded too, so a count of 1 means that Random and ImageDirectory
    // were never tried.
    EXPECT_EQ(f.profiles.writes.size(), 1u);
    EXPECT_EQ(f.settings.Read("wallturn.ini"), "[Settings]\nScrollTime=5\nRandom=1\nImageDirectory=/old/\n");
}

TEST(SaveSettings, SettingsSurviveARoundTrip)
{
    Fixture f;
    // The comment, the extra key and the other section must outlast the save; the three settings
    // are changed or added around them.
    f.SettingsIni("; my notes\n[Settings]\nScrollTime=5\nExtra=keep me\n[Other]\nx=1\n");
    f.rotation.FScrollTime = 42;
    f.rotation.FOrderMode = 0;
    // The space and both kinds of quotation mark must come back unchanged from the file.
    f.rotation.FImageDirectory = "/a b/c'd\"e/";
    f.rotation.SaveSettings();

    // The second fixture has its own settings directory, so its values come from the copied text
    // and not from state left in f.
    Fixture g;
    g.SettingsIni(f.settings.Read("wallturn.ini"));
    g.rotation.LoadSettings();
    EXPECT_EQ(g.rotation.FScrollTime, 42);
    EXPECT_EQ(g.rotation.FOrderMode, 0);
    EXPECT_EQ(g.rotation.FImageDirectory, "/a b/c'd\"e/");
    const std::string text = f.settings.Read("wallturn.ini");
    EXPECT_NE(text.find("; my notes\n"), std::string::npos);
    EXPECT_NE(text.find("Extra=keep me\n"), std::string::npos);
    EXPECT_NE(text.find("[Other]\nx=1\n"), std::string::npos);
}

// A headless window: records the order of the start-up steps that belong to
// the window, with the state it sees at each.
class RecordingRotation : public core::Rotation {
public:
    using core::Rotation::Rotation;
    // One text for each hook call, made at that moment; later changes to the rotation do not alter
    // it.
    std::vector<std::string> steps;

protected:
    void ShowStateInControls() override { steps.push_back("show state, minutes left " + std::to_string(FMinutesLeft)); }
    void ShowPreview() override { steps.push_back("preview " + FCurrentFile + " at " + std::to_string(FPosition)); }
    void HideApplicationWindow() override { steps.push_back("hide taskbar button"); }
};

TEST(FormCreate, RunsItsStepsInOrder)
{
    // The fill inside FormCreate changes the current directory, which the whole process shares.
    // The guard is declared first so that it is destroyed last, after the fixture and the image
    // directory.
    test::CurrentDirectoryGuard cwd;
    Fixture f;
    test::TempDir images;
    images.Write("a.bmp");
    images.Write("b.bmp");
    f.WinIni("[Desktop]\nwallpaper=" + images.WithSlash() + "b.bmp\n");
    f.SettingsIni("[Settings]\nScrollTime=7\n");
    RecordingRotation rotation{core::RotationServices{f.profiles, f.desktop, f.clock, "/"}, f.list};
    rotation.FormCreate(nullptr);

    EXPECT_EQ(rotation.Random().State(), 12345u);
    // The recorded values fix the order: 0 minutes left means the controls are shown before the
    // countdown is set, and position 2 means the preview comes after the catalogue is built.
    EXPECT_EQ(rotation.steps, (std::vector<std::string>{"show state, minutes left 0", "preview b.bmp at 2",
                                                        "hide taskbar button"}));
    EXPECT_EQ(rotation.FMinutesLeft, 7);
    EXPECT_EQ(rotation.ImageFiles, (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_TRUE(f.desktop.calls.empty());
    EXPECT_TRUE(f.profiles.writes.empty()) << "start-up writes nothing";
}

TEST(FormCreate, AMissingImageDirectoryEndsTheSequence)
{
    test::CurrentDirectoryGuard cwd;
    Fixture f;
    test::TempDir root;
    // The parent directory exists and gone/ does not, which is the case for code 2; a missing
    // parent would give 3.
    f.WinIni("[Desktop]\nwallpaper=" + root.WithSlash() + "gone/sea.bmp\n");
    RecordingRotation rotation{core::RotationServices{f.profiles, f.desktop, f.clock, "/"}, f.list};
    try {
        rotation.FormCreate(nullptr);
        FAIL() << "no failure";
    } catch (const core::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_EQ(e.Message(), "File not found");
    }
    // The exception leaves FormCreate at the fill, so the preview and the hiding of the taskbar
    // button do not happen.
    EXPECT_EQ(rotation.steps, std::vector<std::string>{"show state, minutes left 0"});
    EXPECT_EQ(rotation.FPosition, -1);
    EXPECT_EQ(rotation.FCurrentFile, "sea.bmp");
    // The countdown is set before the fill, from the default interval, so it already stands at 15
    // when the fill fails.
    EXPECT_EQ(rotation.FMinutesLeft, 15);
    rotation.Timer1Timer(nullptr);
    EXPECT_EQ(rotation.FMinutesLeft, 15) << "the countdown stands still without a catalogue";
}

} // namespace
