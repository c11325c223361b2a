// The desktop wallpaper call, the clock and the path delimiters on Windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/platform.h"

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

class Win32WallpaperTest : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<wallturn::platform::ProfileService> profiles = wallturn::platform::CreateProfileService();
    std::unique_ptr<wallturn::platform::WallpaperSetter> setter = wallturn::platform::CreateWallpaperSetter(*profiles);
};

TEST_P(Win32WallpaperTest, HandsThePathToTheSystem)
{
    setter->SetDesktopWallpaper(GetParam());
    EXPECT_EQ(SystemWallpaper(), GetParam());
}

// 255 characters: a block of 255 bytes would have cut the last one.
INSTANTIATE_TEST_SUITE_P(Paths, Win32WallpaperTest, ::testing::Values(
    std::string("C:\\Pictures\\sea.bmp"),
    std::string("C:\\Pictures\\"),
    std::string(""),
    "C:\\" + std::string(248, 'a') + ".bmp"));

TEST_F(Win32WallpaperTest, DoesNotWriteTheUserProfile)
{
    const std::string stored = StoredWallpaper();
    setter->SetDesktopWallpaper("C:\\Pictures\\not-kept.bmp");
    EXPECT_EQ(SystemWallpaper(), "C:\\Pictures\\not-kept.bmp");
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
