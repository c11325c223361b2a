// The rotation on the Windows services themselves: WIN.INI and wallturn.ini
// in the Windows directory, the system's directory search behind the image
// list, and the system's wallpaper call.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "controls/file_list_box.h"
#include "core/errors.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/win32/win32_test_support.h"
#include "support/fakes.h"
#include "support/bitmap_files.h"
#include "support/temp_dir.h"

namespace {

using wallturn::test::TempDir;
using wallturn::test::win32::Backslashed;
using wallturn::test::win32::DesktopSetting;
using wallturn::test::win32::SavedDesktopKeys;
using wallturn::test::win32::SavedFile;
using wallturn::test::win32::SystemWallpaper;
using wallturn::test::win32::WindowsDirectory;

std::string DesktopKey(const char* key)
{
    return SavedDesktopKeys::Get(key).value_or("<none>");
}

std::string SettingsKey(const char* key)
{
    char buffer[1024] = {};
    GetPrivateProfileStringA("Settings", key, "<none>", buffer, sizeof buffer, "wallturn.ini");
    return buffer;
}

// The order of the members matters. C++ builds them as declared and destroys them in reverse: the
// list needs the directory service, and the rotation needs the other services and the list, so
// these two come last. The two savers at the top outlive everything below them that may write to
// the keys or the file.
class Win32RotationTest : public ::testing::Test {
protected:
    Win32RotationTest()
    {
        // Real bitmaps: the wallpaper call hands the system pictures only.
        for (const char* name : {"c.bmp", "a.bmp", "B.bmp"})
            images.Write(name, wallturn::test::MakeBitmap());
        // Not an image, so the catalogue stays at three entries. The failed fills also use it as a
        // path that is no directory.
        images.Write("notes.txt");
    }

    SavedDesktopKeys desktopKeys;
    SavedFile settings{"wallturn.ini"};
    TempDir images;
    std::unique_ptr<wallturn::platform::ProfileService> profiles = wallturn::platform::CreateProfileService();
    std::unique_ptr<wallturn::platform::DirectoryService> directories = wallturn::platform::CreateDirectoryService();
    std::unique_ptr<wallturn::platform::WallpaperSetter> desktop = wallturn::platform::CreateWallpaperSetter();
    wallturn::test::FixedClock clock{0};
    wallturn::controls::TFileListBox list{"FileListBox1", {296, 24, 193, 73}, *directories};
    wallturn::core::Rotation rotation{
        wallturn::core::RotationServices{*profiles, *desktop, clock, wallturn::platform::PathDelimiters()}, list};
};

TEST_F(Win32RotationTest, StartUpFindsTheDesktopWallpaperInItsDirectory)
{
    SavedDesktopKeys::Set("TileWallpaper", "1");
    // Set before Start, which takes both the folder and the current file from this path.
    SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "B.bmp");
    rotation.Start();

    EXPECT_EQ(rotation.ImageFolder(), Backslashed(images));
    EXPECT_EQ(rotation.CurrentFile(), "B.bmp");
    EXPECT_EQ(rotation.StoredTileWallpaper(), 1);
    EXPECT_EQ(rotation.Interval(), 15) << "no wallturn.ini";
    EXPECT_EQ(rotation.StoredOrder(), 1);
    // The files were written in another order. The sorting ignores case: by byte value B.bmp would
    // come before a.bmp.
    EXPECT_EQ(rotation.Catalogue(), (std::vector<std::string>{"a.bmp", "B.bmp", "c.bmp"}));
    EXPECT_EQ(rotation.Position(), 2);
    EXPECT_EQ(list.ItemIndex(), 1);
    // Compares the directories on disk, as the same one can be spelt in more than one way.
    EXPECT_TRUE(std::filesystem::equivalent(list.Directory(), images.Path()));
}

TEST_F(Win32RotationTest, TickWritesTheDesktopKeysAndCallsTheSystem)
{
    SavedDesktopKeys::Set("wallpaper", Backslashed(images) + "a.bmp");
    // An interval of 1 makes the first tick due, and order 0 goes from a.bmp to the entry after
    // it, B.bmp.
    settings.Write("[Settings]\r\nScrollTime=1\r\nRandom=0\r\n");
    rotation.Start();
    rotation.SetPlacement(wallturn::core::Placement::Tiled);

    rotation.Tick();
    // The system call can still be under way when Tick returns, and reading the wallpaper too
    // early could find the old one.
    ASSERT_TRUE(desktop->WaitUntilIdle(std::chrono::seconds(20)));
    const std::string expected = Backslashed(images) + "B.bmp";
    EXPECT_EQ(rotation.CurrentFile(), "B.bmp");
    EXPECT_EQ(DesktopKey("wallpaper"), expected);
    EXPECT_EQ(DesktopKey("TileWallpaper"), "1");
    EXPECT_EQ(SystemWallpaper(), expected);
    EXPECT_EQ(rotation.MinutesLeft(), 1);
}

TEST_F(Win32RotationTest, SettingsRoundTripThroughWallturnIni)
{
    // An interval of 0 and the order 0 differ from the 15 and 1 that apply without a file, so a
    // value not saved or not read shows up below.
    rotation.SetInterval(0);
    rotation.SetOrder(wallturn::core::Order::InOrder);
    rotation.SetImageFolder("D:\\Art\\");
    rotation.SaveSettings();
    EXPECT_EQ(SettingsKey("ScrollTime"), "0");
    EXPECT_EQ(SettingsKey("ImageDirectory"), "D:\\Art\\");

    // A second rotation has to take the values from the file; reading them back into the first
    // could pass on what it still held.
    wallturn::core::Rotation again{
        wallturn::core::RotationServices{*profiles, *desktop, clock, wallturn::platform::PathDelimiters()}, list};
    // Another folder first, so that the read has to replace it.
    again.SetImageFolder("C:\\Desktop\\");
    again.ReadSettings();
    EXPECT_EQ(again.Interval(), 0);
    EXPECT_EQ(again.StoredOrder(), 0);
    EXPECT_EQ(again.ImageFolder(), "D:\\Art\\");
}

// The registry behind the desktop keys does not refuse writes on demand, so
// a refusing layer stands in front of the real service here.
struct RefusedCase {
    const char* key;
    const char* tileAfter;
    const char* wallpaperAfter;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << "refused " << c.key; }

class RefusedDesktopWrite : public Win32RotationTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDesktopWrite, StopsBeforeTheSystemCall)
{
    // Only the named key is refused; the other writes go on to the real service.
    wallturn::test::RefusingProfileService refusing{*profiles};
    refusing.refusedKeys = {GetParam().key};
    // The fixture's own rotation is bound to the real service, so one is built here around the
    // refusing layer.
    wallturn::core::Rotation applying{
        wallturn::core::RotationServices{refusing, *desktop, clock, wallturn::platform::PathDelimiters()}, list};
    // The picture applying would make the wallpaper, were the call made.
    const std::string before = images.Write("before.bmp", wallturn::test::MakeBitmap()).string();
    desktop->SetDesktopWallpaper(before, wallturn::platform::Placement::Centred);
    ASSERT_TRUE(desktop->WaitUntilIdle(std::chrono::seconds(20)));
    ASSERT_EQ(SystemWallpaper(), before);
    applying.SetImageFolder(Backslashed(images));
    applying.ChooseListedPicture("a.bmp");
    applying.SetPlacement(wallturn::core::Placement::Tiled);
    try {
        applying.ApplyWallpaper();
        FAIL() << "no error";
    } catch (const wallturn::core::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to WIN.INI");
    }
    // TileWallpaper is written first: refusing it leaves both keys absent, while refusing
    // wallpaper leaves the tile value at "1".
    EXPECT_EQ(DesktopKey("TileWallpaper"), GetParam().tileAfter);
    EXPECT_EQ(DesktopKey("wallpaper"), GetParam().wallpaperAfter);
    // Waits again, so that a call made by mistake would have finished and would show below.
    ASSERT_TRUE(desktop->WaitUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(SystemWallpaper(), before);
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedDesktopWrite, ::testing::Values(
    RefusedCase{"TileWallpaper", "<none>", "<none>"},
    RefusedCase{"wallpaper", "1", "<none>"}));

// The placement as WIN.INI holds it (set by hand or by Control Panel, both
// landing in the user's desktop settings), applied by the rotation: the
// values the system reads afterwards, and the picture it names. A key that
// was absent stays absent, so a profile without "WallpaperStyle" gets what
// it got before the placements came, and values the system already reads
// as the placement are left as they were.
struct DesktopPlacementCase {
    const char* label;
    std::optional<std::string> tileBefore;
    std::optional<std::string> styleBefore;
    wallturn::core::Placement placement;
    const char* tileAfter;
    const char* styleAfter;
};

void PrintTo(const DesktopPlacementCase& c, std::ostream* os) { *os << c.label; }

class DesktopPlacement : public Win32RotationTest, public ::testing::WithParamInterface<DesktopPlacementCase> {};

TEST_P(DesktopPlacement, ReachesTheSystemAsWindowsKeepsIt)
{
    SavedDesktopKeys::Set("TileWallpaper", GetParam().tileBefore);
    SavedDesktopKeys::Set("WallpaperStyle", GetParam().styleBefore);
    rotation.ReadDesktopKeys();
    ASSERT_EQ(rotation.GetPlacement(), GetParam().placement);
    rotation.SetImageFolder(Backslashed(images));
    rotation.ChooseListedPicture("a.bmp");

    rotation.ApplyWallpaper();
    ASSERT_TRUE(desktop->WaitUntilIdle(std::chrono::seconds(20)));
    // TileWallpaper is written even where it was absent: no_keys ends with "0", and only the style
    // stays out.
    EXPECT_EQ(DesktopSetting("TileWallpaper"), GetParam().tileAfter);
    EXPECT_EQ(DesktopSetting("WallpaperStyle"), GetParam().styleAfter);
    EXPECT_EQ(SystemWallpaper(), Backslashed(images) + "a.bmp");
}

using wallturn::core::Placement;
// A tile value of "1" decides alone: with style "10" the result is Tiled, not Fill, and the "10"
// stays. Style "7" matches no placement, so it reads as Centred and is left at "7".
INSTANTIATE_TEST_SUITE_P(Table, DesktopPlacement, ::testing::Values(
    DesktopPlacementCase{"no_keys", std::nullopt, std::nullopt, Placement::Centred, "0", "<none>"},
    DesktopPlacementCase{"tiled_without_style", "1", std::nullopt, Placement::Tiled, "1", "<none>"},
    DesktopPlacementCase{"tiled", "1", "0", Placement::Tiled, "1", "0"},
    DesktopPlacementCase{"centred", "0", "0", Placement::Centred, "0", "0"},
    DesktopPlacementCase{"stretched", "0", "2", Placement::Stretched, "0", "2"},
    DesktopPlacementCase{"fit", "0", "6", Placement::Fit, "0", "6"},
    DesktopPlacementCase{"fill", "0", "10", Placement::Fill, "0", "10"},
    DesktopPlacementCase{"span", "0", "22", Placement::Span, "0", "22"},
    DesktopPlacementCase{"tiled_whatever_the_style", "1", "10", Placement::Tiled, "1", "10"},
    DesktopPlacementCase{"unknown_style_centred_and_kept", "0", "7", Placement::Centred, "0", "7"}),
    [](const auto& row) { return std::string(row.param.label); });

// The rotation's placement, read at start, is the one the desktop shows at
// each change, as its "TileWallpaper" is: one another program stored since
// is replaced.
TEST_F(Win32RotationTest, APlacementStoredBehindTheRotationsBackIsReplacedAtTheNextChange)
{
    SavedDesktopKeys::Set("TileWallpaper", "0");
    SavedDesktopKeys::Set("WallpaperStyle", "6");
    rotation.ReadDesktopKeys();
    // Style 6 is Fit and 22 is Span. The read sits between the two writes, so the rotation holds
    // Fit while the key says Span, and applying puts 6 back.
    SavedDesktopKeys::Set("WallpaperStyle", "22");
    rotation.SetImageFolder(Backslashed(images));
    rotation.ChooseListedPicture("B.bmp");

    rotation.ApplyWallpaper();
    ASSERT_TRUE(desktop->WaitUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(DesktopSetting("TileWallpaper"), "0");
    EXPECT_EQ(DesktopSetting("WallpaperStyle"), "6");
    EXPECT_EQ(SystemWallpaper(), Backslashed(images) + "B.bmp");
}

struct FailedFillCase {
    const char* label;
    std::string path; // below the image folder
    int code;
    const char* message;
};

void PrintTo(const FailedFillCase& c, std::ostream* os) { *os << c.label; }

class FailedFill : public Win32RotationTest, public ::testing::WithParamInterface<FailedFillCase> {};

TEST_P(FailedFill, ReportsTheSystemsCodeAndIdles)
{
    // A good fill comes first, so that the failure has a position, a current file and a catalogue
    // to keep or lose.
    rotation.SetImageFolder(Backslashed(images));
    rotation.ChooseListedPicture("a.bmp");
    rotation.FillImageList();
    ASSERT_EQ(rotation.Position(), 1);

    rotation.SetImageFolder(Backslashed(images) + GetParam().path);
    try {
        rotation.FillImageList();
        FAIL() << "no error";
    } catch (const wallturn::core::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), GetParam().code);
        EXPECT_EQ(e.Message(), GetParam().message);
    }
    // The position falls to -1, at which a tick changes nothing, though the current file and the
    // three names of the last good fill are kept.
    EXPECT_EQ(rotation.Position(), -1);
    EXPECT_EQ(rotation.CurrentFile(), "a.bmp");
    EXPECT_EQ(rotation.Catalogue().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Directories, FailedFill, ::testing::Values(
    FailedFillCase{"missing", "gone\\", 2, "File not found"},
    FailedFillCase{"missing_parent", "gone\\deeper\\", 3, "Invalid filename"},
    FailedFillCase{"through_a_file", "notes.txt\\sub\\", 3, "Invalid filename"},
    FailedFillCase{"a_file", "notes.txt", 267, "I/O error 267"}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
