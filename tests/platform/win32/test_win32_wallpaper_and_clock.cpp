// The desktop wallpaper call, the clock and the path delimiters on Windows.
// The wallpaper call hands the system only files the picture reader takes
// for pictures, the way the preview does.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/platform.h"
#include "platform/win32/win32_test_support.h"
#include "support/bitmap_files.h"
#include "support/picture_kind_files.h"
#include "support/temp_dir.h"

namespace {

using wallturn::platform::Placement;
using wallturn::platform::WallpaperOutcome;
using wallturn::test::win32::DesktopSetting;

std::string SystemWallpaper()
{
    char buffer[2048] = {};
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0));
    return buffer;
}

// The wallpaper the user profile keeps; the call is not to write it.
std::string StoredWallpaper()
{
    return wallturn::test::win32::DesktopSetting("Wallpaper");
}

class Win32WallpaperTest : public ::testing::Test {
protected:
    // A real bitmap at `name` in the test's folder; its full path.
    std::string Bitmap(const std::string& name, const std::string& bytes = wallturn::test::MakeBitmap())
    {
        return dir.Write(name, bytes).string();
    }

    // The change is made on the setter's own thread: asked for, and waited for.
    void Apply(const std::string& path, Placement placement = Placement::Centred)
    {
        setter->SetDesktopWallpaper(path, placement);
        ASSERT_TRUE(setter->WaitUntilIdle(std::chrono::seconds(20))) << "the change never ended";
    }

    // The placement's two values, stored as another program would store them.
    static void StoreDesktopValue(const char* name, const char* text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        const LONG result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                           static_cast<DWORD>(std::strlen(text) + 1));
        RegCloseKey(key);
        ASSERT_EQ(result, ERROR_SUCCESS) << name;
    }

    wallturn::test::win32::SavedDesktopKeys desktopKeys; // the placement's values too
    wallturn::test::TempDir dir;
    std::unique_ptr<wallturn::platform::ProfileService> profiles = wallturn::platform::CreateProfileService();
    std::unique_ptr<wallturn::platform::WallpaperSetter> setter = wallturn::platform::CreateWallpaperSetter();
};

TEST_F(Win32WallpaperTest, HandsThePathOfAPictureToTheSystemWhole)
{
    const std::string folder = dir.Path().string();
    // 255 characters: a block of 255 bytes would have cut the last one.
    ASSERT_LT(folder.size() + 1 + 4, 255u);
    const std::string longName = std::string(255 - folder.size() - 1 - 4, 'a') + ".bmp";
    for (const std::string& name : {std::string("sea.bmp"), std::string("UPPER.BMP"), longName}) {
        const std::string path = Bitmap(name);
        SCOPED_TRACE(path);
        Apply(path);
        EXPECT_EQ(SystemWallpaper(), path);
    }
    EXPECT_EQ(SystemWallpaper().size(), 255u);
}

// Only what the preview would show reaches the system: anything else
// leaves the desktop as it was.
TEST_F(Win32WallpaperTest, LeavesTheDesktopAloneForWhatIsNoPicture)
{
    const std::string shown = Bitmap("shown.bmp");
    std::filesystem::create_directory(dir.Path() / "folder.bmp");
    for (const std::string& path :
         {(dir.Path() / "missing.bmp").string(), dir.Path().string() + "\\", std::string(), (dir.Path() / "folder.bmp").string(),
          Bitmap("notes.bmp", "These are notes, not a picture."), Bitmap("empty.bmp", ""),
          Bitmap("picture.png"), Bitmap("cut.bmp", wallturn::test::MakeBitmap().substr(0, 60))}) {
        SCOPED_TRACE(path);
        Apply(shown);
        Apply(path);
        EXPECT_EQ(SystemWallpaper(), shown);
    }
}

std::vector<std::uint32_t> ReadWhole(const std::string& path)
{
    return wallturn::picture::Read(path, wallturn::platform::PathDelimiters(),
                                   [](wallturn::picture::Size own) { return std::optional(wallturn::picture::WholeAt(own)); },
                                   wallturn::picture::AllKinds)
        .pixels.argb;
}

// The system reads bitmaps and JPEG files itself and is handed them; a PNG,
// a WebP or a photo its EXIF orientation turns reaches it as a bitmap the
// program wrote from the reader's decode, in a folder of its own.
TEST_F(Win32WallpaperTest, HandsTheSystemABitmapOfWhatItDoesNotReadAsThePreview)
{
    setter->SetShownKinds(wallturn::picture::AllKinds);
    char localAppData[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("LOCALAPPDATA", localAppData, sizeof localAppData), 0u);
    const std::filesystem::path folder = std::filesystem::path(localAppData) / "Wallturn";
    namespace files = wallturn::test::kind_files;
    struct Row {
        const char* name;
        std::string bytes;
        bool converted;
    };
    std::string lastWritten;
    for (const Row& row : {Row{"sea.bmp", wallturn::test::MakeBitmap(), false},
                           Row{"upright.jpg", std::string(files::JpegUpright), false},
                           Row{"turned.jpg", std::string(files::JpegTurned), true},
                           Row{"upright.png", std::string(files::PngUpright), true},
                           Row{"lossless.webp", std::string(files::WebPLossless), true}}) {
        SCOPED_TRACE(row.name);
        const std::string path = Bitmap(row.name, row.bytes);
        Apply(path);
        const std::string shown = SystemWallpaper();
        if (!row.converted) {
            EXPECT_EQ(shown, path);
            continue;
        }
        EXPECT_EQ(std::filesystem::path(shown).parent_path(), folder);
        EXPECT_NE(shown, lastWritten) << "the same name again: the system would keep the picture it has";
        lastWritten = shown;
        const std::vector<std::uint32_t> decoded = ReadWhole(path);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(ReadWhole(shown), decoded);
    }
    EXPECT_LE(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST_F(Win32WallpaperTest, DoesNotWriteTheUserProfile)
{
    const std::string stored = StoredWallpaper();
    const std::string path = Bitmap("not-kept.bmp");
    Apply(path);
    EXPECT_EQ(SystemWallpaper(), path);
    EXPECT_EQ(StoredWallpaper(), stored) << "the desktop keys are the caller's to write";
}

// How Control Panel stores each placement, the values the system reads.
struct ControlPanelValues {
    Placement placement;
    const char* tileWallpaper;
    const char* wallpaperStyle;
};
constexpr ControlPanelValues ControlPanel[] = {
    {Placement::Tiled, "1", "0"},      {Placement::Centred, "0", "0"}, {Placement::Stretched, "0", "2"},
    {Placement::Fit, "0", "6"},        {Placement::Fill, "0", "10"},   {Placement::Span, "0", "22"},
};

// Whatever the desktop settings said before (another program's placement,
// or none), the system is asked with the placement given standing there.
TEST_F(Win32WallpaperTest, StoresThePlacementAsControlPanelDoesBeforeTheSystemIsAsked)
{
    for (const ControlPanelValues& wanted : ControlPanel) {
        const std::string path = Bitmap("style-" + std::string(wanted.wallpaperStyle) + "-" + wanted.tileWallpaper + ".bmp");
        for (const ControlPanelValues& before : ControlPanel) {
            if (before.placement == wanted.placement) continue;
            SCOPED_TRACE(std::string("from ") + before.tileWallpaper + "/" + before.wallpaperStyle + " to " +
                         wanted.tileWallpaper + "/" + wanted.wallpaperStyle);
            StoreDesktopValue("TileWallpaper", before.tileWallpaper);
            StoreDesktopValue("WallpaperStyle", before.wallpaperStyle);
            Apply(Bitmap("between.bmp"), before.placement);
            Apply(path, wanted.placement);
            EXPECT_EQ(DesktopSetting("TileWallpaper"), wanted.tileWallpaper);
            EXPECT_EQ(DesktopSetting("WallpaperStyle"), wanted.wallpaperStyle);
            EXPECT_EQ(SystemWallpaper(), path);
        }
    }
}

// The desktop settings refuse writes as a locked-down profile does: setting
// a value is denied to everyone. Their own access rules are put back at the
// end.
class DeniedDesktopWrites {
public:
    DeniedDesktopWrites()
    {
        HKEY key = Open();
        DWORD size = 0;
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
        saved_.resize(size);
        const bool savedRules = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data(), &size) == ERROR_SUCCESS;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        std::vector<BYTE> rules(256);
        auto* acl = reinterpret_cast<PACL>(rules.data());
        InitializeAcl(acl, static_cast<DWORD>(rules.size()), ACL_REVISION);
        AddAccessDeniedAce(acl, ACL_REVISION, KEY_SET_VALUE, everyone);
        AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone);
        SECURITY_DESCRIPTOR denying;
        InitializeSecurityDescriptor(&denying, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&denying, TRUE, acl, FALSE);
        denied_ = savedRules && RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &denying) == ERROR_SUCCESS;
        FreeSid(everyone);
        RegCloseKey(key);
    }
    ~DeniedDesktopWrites()
    {
        if (!denied_) return;
        HKEY key = Open();
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data());
        RegCloseKey(key);
    }
    DeniedDesktopWrites(const DeniedDesktopWrites&) = delete;
    DeniedDesktopWrites& operator=(const DeniedDesktopWrites&) = delete;

    bool Denied() const { return denied_; }

private:
    static HKEY Open()
    {
        HKEY key = nullptr;
        RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, READ_CONTROL | WRITE_DAC, &key);
        return key;
    }

    std::vector<BYTE> saved_;
    bool denied_ = false;
};

// A placement that cannot be stored is a failed change, told as one; the
// desktop keeps its picture and its placement. One it already holds needs
// no write and is shown.
TEST_F(Win32WallpaperTest, ARefusedPlacementIsAFailedChangeThatLeavesTheDesktopAlone)
{
    std::mutex mutex;
    std::vector<WallpaperOutcome> told;
    setter->SetListener([&](WallpaperOutcome outcome) {
        std::lock_guard lock(mutex);
        told.push_back(outcome);
    });
    StoreDesktopValue("TileWallpaper", "0");
    StoreDesktopValue("WallpaperStyle", "10");
    const std::string before = Bitmap("before.bmp");
    Apply(before, Placement::Fill);
    {
        const DeniedDesktopWrites denied;
        ASSERT_TRUE(denied.Denied()) << "the test cannot lock the desktop settings";
        Apply(Bitmap("tiled.bmp"), Placement::Tiled);
        EXPECT_EQ(SystemWallpaper(), before);
        EXPECT_EQ(DesktopSetting("TileWallpaper"), "0");
        EXPECT_EQ(DesktopSetting("WallpaperStyle"), "10");

        const std::string filled = Bitmap("filled.bmp");
        Apply(filled, Placement::Fill);
        EXPECT_EQ(SystemWallpaper(), filled);
    }
    setter->SetListener(nullptr);
    EXPECT_EQ(told, (std::vector<WallpaperOutcome>{WallpaperOutcome::Shown, WallpaperOutcome::Failed,
                                                    WallpaperOutcome::Shown}));
}

TEST(Win32Clock, GivesTheTimeOfDayInUtc)
{
    using namespace std::chrono;
    const auto clock = wallturn::platform::CreateClock();
    const auto now = system_clock::now();
    const auto expected = duration_cast<milliseconds>(now - floor<days>(now)).count();
    const std::uint32_t got = clock->MillisecondsSinceMidnightUtc();
    constexpr std::int64_t Day = 24 * 60 * 60 * 1000;
    ASSERT_LT(got, Day);
    // Within a few seconds of the library's clock, also across midnight.
    std::int64_t apart = (static_cast<std::int64_t>(got) - expected + Day) % Day;
    if (apart > Day / 2) apart = Day - apart;
    EXPECT_LT(apart, 5000) << got << " vs " << expected;
}

TEST(Win32PathDelimiters, AreTheBackslashAndTheDriveColon)
{
    EXPECT_EQ(wallturn::platform::PathDelimiters(), "\\:");
}

} // namespace
