// The bitmap written for a desktop: read back by the one reader it equals
// the decode it was written from, whatever the width's padding; a write that
// cannot be made leaves the file it would have replaced whole; its size is
// what the screen shows, and two names take turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture.h"
#include "platform/common/bitmap_file.h"
#include "platform/platform.h"
#include "support/picture_kind_files.h"
#include "support/temp_dir.h"

namespace wallturn::test {
namespace {

using picture::Pixels;

Pixels Pattern(int width, int height)
{
    Pixels pixels{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.argb.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 37 % 256) << 16
                                  | static_cast<std::uint32_t>(y * 53 % 256) << 8 | static_cast<std::uint32_t>((x ^ y) * 11 % 256));
    return pixels;
}

picture::Reading ReadWhole(const std::filesystem::path& path, picture::Kinds kinds = picture::BitmapsOnly)
{
    return picture::Read(path.string(), platform::PathDelimiters(),
                         [](picture::Size own) { return std::optional(picture::WholeAt(own)); }, kinds);
}

std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BitmapFile, ReadsBackAsThePixelsItWasWrittenFrom)
{
    TempDir temp;
    // Rows of every padding (3 bytes a pixel: widths 1 to 4 pad 1, 2, 3, 0)
    // and one row or column alone.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 1}, {1, 7}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Pixels pixels = Pattern(width, height);
        const std::filesystem::path path = temp.Path() / "written.bmp";
        platform::WriteBitmapFile(pixels, path);
        const picture::Reading reading = ReadWhole(path);
        ASSERT_EQ(reading.verdict, picture::Verdict::Picture);
        EXPECT_EQ(reading.pixels.width, width);
        EXPECT_EQ(reading.pixels.height, height);
        EXPECT_EQ(reading.pixels.argb, pixels.argb);
    }
}

TEST(BitmapFile, HoldsTheReadersDecodeOfEachKind)
{
    TempDir temp;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string_view>>{
             {"upright.jpg", kind_files::JpegUpright},
             {"turned.jpg", kind_files::JpegTurned},
             {"turned.png", kind_files::PngTurned},
             {"lossless.webp", kind_files::WebPLossless}}) {
        SCOPED_TRACE(name);
        const std::filesystem::path source = temp.Write(name, std::string(bytes));
        const picture::Reading decoded = ReadWhole(source, picture::AllKinds);
        ASSERT_EQ(decoded.verdict, picture::Verdict::Picture);
        EXPECT_EQ(decoded.turned, name.starts_with("turned"));
        EXPECT_EQ(decoded.pixels.width, decoded.turned ? 8 : 12);
        platform::WriteBitmapFile(decoded.pixels, temp.Path() / "written.bmp");
        const picture::Reading back = ReadWhole(temp.Path() / "written.bmp");
        ASSERT_EQ(back.verdict, picture::Verdict::Picture);
        EXPECT_EQ(back.kind, picture::Kind::Bitmap);
        EXPECT_FALSE(back.turned);
        EXPECT_EQ(back.pixels.width, decoded.pixels.width);
        EXPECT_EQ(back.pixels.argb, decoded.pixels.argb);
    }
}

// Where the write cannot be made, the file there stays whole, and nothing
// else is left beside it.
TEST(BitmapFile, AWriteThatFailsLeavesTheOldFile)
{
    TempDir temp;
    const std::filesystem::path path = temp.Path() / "wallpaper.bmp";
    platform::WriteBitmapFile(Pattern(3, 2), path);
    const std::string before = temp.Read("wallpaper.bmp");

    struct Case {
        const char* name;
        std::filesystem::path in; // the folder written to
        void (*prepare)(const std::filesystem::path& target);
    };
    for (const Case& fault : {
             // The scratch file's name taken by a folder: it cannot be made.
             Case{"no scratch file", temp.Path(),
                  [](const std::filesystem::path& target) {
                      std::filesystem::create_directory(std::filesystem::path(target) += ".part");
                  }},
             // The name a folder that holds something: the rename is refused.
             Case{"no rename", temp.Path() / "sub",
                  [](const std::filesystem::path& target) {
                      std::filesystem::create_directories(target / "inside");
                  }},
         }) {
        SCOPED_TRACE(fault.name);
        const std::filesystem::path target = fault.in == temp.Path() ? path : fault.in / "wallpaper.bmp";
        std::filesystem::create_directories(fault.in);
        fault.prepare(target);
        const std::vector<std::string> entries = Entries(fault.in);
        try {
            platform::WriteBitmapFile(Pattern(40, 30), target);
            ADD_FAILURE() << "the write succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(target.string() + ": ")) << error.what();
        }
        EXPECT_EQ(Entries(fault.in), entries);
        EXPECT_EQ(temp.Read("wallpaper.bmp"), before);
    }
}

TEST(BitmapFile, RefusesPixelsThatAreNotThere)
{
    TempDir temp;
    EXPECT_THROW(platform::WriteBitmapFile(Pixels{2, 2, {0xFF000000u}}, temp.Path() / "a.bmp"), std::runtime_error);
    EXPECT_THROW(platform::WriteBitmapFile(Pixels{0, 0, {}}, temp.Path() / "a.bmp"), std::runtime_error);
    EXPECT_TRUE(Entries(temp.Path()).empty());
}

// Each change gets the name the one before did not, however quickly they
// come (a file's time is coarse); a write that fails leaves the name shown
// alone, and the next goes where it would have; a folder where both are
// there already goes on from the older.
TEST(BitmapFile, TwoNamesTakeTurns)
{
    TempDir temp;
    std::vector<std::string> names;
    const auto write = [&] { names.push_back(platform::WriteTakingTurns(Pattern(2, 2), temp.Path()).filename().string()); };
    write();
    write();
    write();
    // The scratch name taken: the next write fails.
    std::filesystem::create_directory(temp.Path() / "wallpaper-2.bmp.part");
    const std::string shown = temp.Read("wallpaper-1.bmp");
    EXPECT_THROW(platform::WriteTakingTurns(Pattern(3, 3), temp.Path()), std::runtime_error);
    EXPECT_EQ(temp.Read("wallpaper-1.bmp"), shown);
    std::filesystem::remove(temp.Path() / "wallpaper-2.bmp.part");
    write();
    write();
    EXPECT_EQ(names, (std::vector<std::string>{"wallpaper-1.bmp", "wallpaper-2.bmp", "wallpaper-1.bmp", "wallpaper-2.bmp",
                                               "wallpaper-1.bmp"}));
    EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"wallpaper-1.bmp", "wallpaper-2.bmp"}));

    // Another folder (another start of the program): the times decide.
    TempDir other;
    platform::WriteBitmapFile(Pattern(2, 2), other.Path() / "wallpaper-2.bmp");
    std::filesystem::last_write_time(other.Path() / "wallpaper-2.bmp",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    platform::WriteBitmapFile(Pattern(2, 2), other.Path() / "wallpaper-1.bmp");
    EXPECT_EQ(platform::WriteTakingTurns(Pattern(2, 2), other.Path()), other.Path() / "wallpaper-2.bmp");
}

TEST(BitmapFile, IsWrittenAtTheSizeTheScreenShows)
{
    struct Case {
        const char* name;
        picture::Size own;
        platform::Placement placement;
        std::optional<picture::Size> screen;
        picture::Request expected;
    };
    const picture::Size photo{6000, 4000};
    for (const Case& c : {
             Case{"filled: covers the screen", photo, platform::Placement::Fill, picture::Size{1920, 1080}, picture::WholeAt({1920, 1280})},
             Case{"fit: the same, the desktop fits it", photo, platform::Placement::Fit, picture::Size{1920, 1080}, picture::WholeAt({1920, 1280})},
             Case{"stretched", photo, platform::Placement::Stretched, picture::Size{1080, 1920}, picture::WholeAt({2880, 1920})},
             Case{"spanned over two monitors", photo, platform::Placement::Span, picture::Size{3840, 1080}, picture::WholeAt({3840, 2560})},
             Case{"no screen known: a 4K one's", photo, platform::Placement::Fill, std::nullopt, picture::WholeAt({3840, 2560})},
             Case{"never enlarged", {640, 480}, platform::Placement::Fill, picture::Size{1920, 1080}, picture::WholeAt({640, 480})},
             Case{"centred: the middle the screen holds", photo, platform::Placement::Centred, picture::Size{1920, 1080},
                  {photo, {2040, 1460, 1920, 1080}}},
             Case{"centred and smaller: whole", {640, 480}, platform::Placement::Centred, picture::Size{1920, 1080},
                  picture::WholeAt({640, 480})},
             Case{"tiled: a whole tile", photo, platform::Placement::Tiled, picture::Size{1920, 1080}, picture::WholeAt(photo)},
         }) {
        SCOPED_TRACE(c.name);
        const picture::Request got = platform::WrittenRequest(c.own, c.placement, c.screen);
        EXPECT_EQ(got.scaledTo, c.expected.scaledTo);
        EXPECT_EQ(got.keep.x, c.expected.keep.x);
        EXPECT_EQ(got.keep.y, c.expected.keep.y);
        EXPECT_EQ(got.keep.width, c.expected.keep.width);
        EXPECT_EQ(got.keep.height, c.expected.keep.height);
    }
}

} // namespace
} // namespace wallturn::test
