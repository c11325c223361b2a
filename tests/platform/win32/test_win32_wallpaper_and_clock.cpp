// The desktop wallpaper call, the clock and the path delimiters on Windows.
// The wallpaper call hands the system only files the picture reader takes
// for pictures, the way the preview does.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "picture/picture.h"
#include "support/bitmap_files.h"
#include "support/picture_kind_files.h"
#include "support/temp_dir.h"

namespace {

std::string SystemWallpaper()
{
    char buffer[2048] = {};
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0));
    return buffer;
}

// The wallpaper the user profile keeps; the call is not to write it.
std::string StoredWallpaper()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
    char value[2048] = {};
    DWORD size = sizeof value - 1;
    const LONG result = RegQueryValueExA(key, "Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(value) : "<none>";
}

class Win32WallpaperTest : public ::testing::Test {
protected:
    // A real bitmap at `name` in the test's folder; its full path.
    std::string Bitmap(const std::string& name, const std::string& bytes = wallturn::test::MakeBitmap())
    {
        return dir.Write(name, bytes).string();
    }

    // The change is made on the setter's own thread: asked for, and waited for.
    void Apply(const std::string& path)
    {
        setter->SetDesktopWallpaper(path, wallturn::platform::Placement::Centred);
        ASSERT_TRUE(setter->WaitUntilIdle(std::chrono::seconds(20))) << "the change never ended";
    }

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
