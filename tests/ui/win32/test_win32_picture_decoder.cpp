// The preview's pictures on GDI: what the picture reader and the GDI
// bitmaps made of its rows show of real bitmap files, built byte by byte and
// from the shared bitmap corpus.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "controls/image_picture.h"
#include "core/errors.h"
#include "support/alpha_bitmaps.h"
#include "support/bitmap_files.h"
#include "support/memory_file.h"
#include "support/shared_corpus.h"
#include "support/temp_dir.h"
#include "ui/win32/win32_picture_decoder.h"

namespace fs = std::filesystem;
using wallturn::controls::PictureSize;
using wallturn::test::BitmapLayout;
using wallturn::test::FixtureColour;
using wallturn::test::MakeBitmap;
using wallturn::ui::Win32BitmapOf;
using wallturn::ui::Win32PictureDecoder;

namespace {

// The decoded picture's 32-bit word at (x, y), 0xAARRGGBB.
std::uint32_t WordAt(const wallturn::controls::ToolkitPicture& picture, int x, int y)
{
    DIBSECTION section{};
    if (GetObjectA(Win32BitmapOf(&picture), sizeof section, &section) != sizeof section) return 0xDEADBEEF;
    const auto* row = static_cast<const std::uint8_t*>(section.dsBm.bmBits) + y * section.dsBm.bmWidthBytes;
    return *reinterpret_cast<const std::uint32_t*>(row + 4 * x);
}

// The decoded picture's pixel at (x, y) as 0xRRGGBB.
std::uint32_t PixelAt(const wallturn::controls::ToolkitPicture& picture, int x, int y)
{
    return WordAt(picture, x, y) & 0x00FFFFFF;
}

std::unique_ptr<wallturn::controls::ToolkitPicture> Decode(const std::string& bytes,
                                                           std::optional<PictureSize> target = std::nullopt)
{
    wallturn::test::MemoryFile source(bytes);
    wallturn::picture::Reading reading = wallturn::picture::Read(source, [target](wallturn::picture::Size own) {
        return std::optional(wallturn::picture::WholeAt(target ? wallturn::picture::Size{target->width, target->height} : own));
    });
    if (reading.verdict != wallturn::picture::Verdict::Picture) return nullptr;
    Win32PictureDecoder decoder;
    return decoder.FromPixels(std::move(reading.pixels));
}

struct LayoutCase {
    const char* label;
    BitmapLayout layout;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class DecodedPixels : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DecodedPixels, AreTheFilesOwnAtItsOwnSize)
{
    const BitmapLayout& layout = GetParam().layout;
    const auto picture = Decode(MakeBitmap(layout));
    ASSERT_NE(picture, nullptr);
    const int rows = layout.height < 0 ? -layout.height : layout.height;
    ASSERT_EQ(picture->Width(), layout.width);
    ASSERT_EQ(picture->Height(), rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < layout.width; ++x)
            EXPECT_EQ(PixelAt(*picture, x, y), FixtureColour(x, y)) << "at " << x << "," << y;
}

BitmapLayout Layout(std::uint32_t header, std::int32_t height = 4, std::uint16_t bits = 24, std::uint32_t compression = 0,
                    std::uint32_t gap = 0)
{
    BitmapLayout layout;
    layout.headerSize = header;
    layout.height = height;
    layout.bitsPerPixel = bits;
    layout.compression = compression;
    layout.gap = gap;
    return layout;
}

INSTANTIATE_TEST_SUITE_P(Headers, DecodedPixels, ::testing::Values(
    LayoutCase{"windows3", Layout(40)},
    LayoutCase{"os2_1x", Layout(12)},
    LayoutCase{"os2_2x_short", Layout(16)},
    LayoutCase{"os2_2x_full", Layout(64)},
    LayoutCase{"masks_after_the_header", Layout(40, 4, 32, 3)},
    LayoutCase{"masks_in_a_52_byte_header", Layout(52, 4, 32, 3)},
    LayoutCase{"masks_in_a_56_byte_header", Layout(56, 4, 32, 3)},
    LayoutCase{"version4", Layout(108, 4, 32, 3)},
    LayoutCase{"version5", Layout(124)},
    LayoutCase{"top_down", Layout(40, -4)},
    LayoutCase{"gap_before_the_pixels", Layout(40, 4, 24, 0, 10)},
    LayoutCase{"thirty_two_bits", Layout(40, 4, 32)}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Win32PictureDecoder, ScalesToTheTargetWithoutKeepingProportions)
{
    BitmapLayout layout;
    layout.width = 8;
    layout.height = 2;
    layout.colour = [](int, int) { return 0x2040C0u; };
    const auto picture = Decode(MakeBitmap(layout), PictureSize{267, 200});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 267);
    EXPECT_EQ(picture->Height(), 200);
    // One colour stays that colour in every corner.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{266, 0}, std::pair{0, 199}, std::pair{266, 199}})
        EXPECT_EQ(PixelAt(*picture, x, y), 0x2040C0u) << x << "," << y;
}

// A picture's alpha is not shown: the preview's bitmap holds each colour as
// stored, opaque, as the Qt preview and the X11 root window show it.
TEST(Win32PictureDecoder, AlphaPicturesAreOpaqueInTheirColourAsStored)
{
    for (const wallturn::test::AlphaBitmap& row : wallturn::test::AlphaBitmaps()) {
        SCOPED_TRACE(row.label);
        const auto picture = Decode(wallturn::test::MakeAlphaBitmap(row), PictureSize{267, 200});
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(WordAt(*picture, 133, 100), 0xFF000000u | row.rgb);
    }
}

// An 8-bit picture whose table holds two colours while a pixel uses index
// 200: the index the table leaves out is black, and nothing is read beyond
// the table.
TEST(Win32PictureDecoder, IndexBeyondTheColourTableIsBlack)
{
    std::string bytes(14 + 40 + 2 * 4 + 4, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 14 + 40 + 8);
    put32(14, 40);
    put32(18, 3);                 // width
    put32(22, 1);                 // height
    bytes[26] = 1;                // planes
    bytes[28] = 8;                // bits
    put32(46, 2);                 // colours used
    put32(54, 0x00FF0000);        // index 0: red
    put32(58, 0x0000FF00);        // index 1: green
    bytes[62] = 1;
    bytes[63] = 0;
    bytes[64] = static_cast<char>(200);
    const auto picture = Decode(bytes);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PixelAt(*picture, 0, 0), 0x00FF00u);
    EXPECT_EQ(PixelAt(*picture, 1, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(*picture, 2, 0), 0x000000u);
}

struct RefusedCase {
    const char* label;
    std::string bytes;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, DecodeToNothing)
{
    EXPECT_EQ(Decode(GetParam().bytes), nullptr);
}

std::string WithHeaderField(std::string bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFiles, ::testing::Values(
    RefusedCase{"not_a_bitmap", std::string(64, 'x')},
    RefusedCase{"unknown_header_size", WithHeaderField(MakeBitmap(), 14, 41)},
    RefusedCase{"headers_only", MakeBitmap([] { BitmapLayout l; l.withPixels = false; return l; }())},
    RefusedCase{"os2_huffman", WithHeaderField(MakeBitmap(Layout(64)), 30, 3)},
    RefusedCase{"zero_width", WithHeaderField(MakeBitmap(), 18, 0)}),
    [](const auto& row) { return std::string(row.param.label); });

// The shared corpus through the picture control, as the preview loads it:
// every good file gives a picture of the preview's size; a broken one gives
// a picture or one of the control's errors, never a crash.
class SharedCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        corpus = wallturn::test::BitmapSuite();
        WALLTURN_REQUIRE_BITMAP_SUITE();
    }

    fs::path corpus;
    Win32PictureDecoder decoder;
    wallturn::controls::TPicture picture{decoder, "\\:"};
};

TEST_F(SharedCorpus, GoodFilesDecodeAtThePreviewsSize)
{
    picture.TargetSize = [] { return std::optional<PictureSize>(PictureSize{267, 200}); };
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus / "g")) {
        if (entry.path().extension() != ".bmp") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(picture.LoadFromFile(entry.path().string()));
        EXPECT_EQ(picture.Width(), 267);
        EXPECT_EQ(picture.Height(), 200);
    }
    EXPECT_GT(files, 20);
}

TEST_F(SharedCorpus, BrokenAndQuestionableFilesNeverCrash)
{
    for (const char* folder : {"b", "q"}) {
        for (const auto& entry : fs::directory_iterator(corpus / folder)) {
            SCOPED_TRACE(entry.path().string());
            try {
                picture.LoadFromFile(entry.path().string());
            } catch (const wallturn::core::EInvalidGraphic&) {
            } catch (const wallturn::core::EReadError&) {
            }
        }
    }
}

} // namespace
