// The picture reader on files built byte by byte: its verdicts and limits,
// the pixel formats and run lengths, and the writing at the size asked
// (area average, nearest, the visible part only).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <span>
#include <string>
#include <vector>

#include "picture/limits.h"
#include "picture/picture.h"
#include "picture/run_length_files.h"
#include "support/alpha_bitmaps.h"
#include "support/bitmap_files.h"
#include "support/memory_file.h"
#include "support/sparse_bitmap.h"
#include "support/temp_dir.h"

namespace {

using namespace wallturn::picture;
using wallturn::test::BitmapLayout;
using wallturn::test::MakeBitmap;
using wallturn::test::MemoryFile;

void Put(std::string& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A bitmap with a 40-byte header (or `header` bytes, masks inside from 52
// on), a colour table and the pixel bytes given as the file stores them.
struct Raw {
    int width = 1;
    int height = 1;
    int bits = 8;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette = {}; // 0xRRGGBB
    std::vector<std::uint32_t> masks = {};   // after a 40-byte header
    std::string pixels = {};
    std::uint32_t header = 40;
};

std::string Build(const Raw& raw)
{
    const std::size_t tableAt = 14 + raw.header + (raw.header == 40 ? 4 * raw.masks.size() : 0);
    std::string bytes(tableAt + 4 * raw.palette.size(), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 2, static_cast<std::uint32_t>(bytes.size() + raw.pixels.size()), 4);
    Put(bytes, 10, static_cast<std::uint32_t>(bytes.size()), 4);
    Put(bytes, 14, raw.header, 4);
    Put(bytes, 18, static_cast<std::uint32_t>(raw.width), 4);
    Put(bytes, 22, static_cast<std::uint32_t>(raw.height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, static_cast<std::uint32_t>(raw.bits), 2);
    Put(bytes, 30, raw.compression, 4);
    Put(bytes, 46, static_cast<std::uint32_t>(raw.palette.size()), 4);
    for (std::size_t i = 0; i < raw.masks.size(); ++i) Put(bytes, 54 + 4 * i, raw.masks[i], 4);
    for (std::size_t i = 0; i < raw.palette.size(); ++i) Put(bytes, tableAt + 4 * i, raw.palette[i], 4);
    return bytes + raw.pixels;
}

Reading ReadBytes(const std::string& bytes, std::optional<Request> request = std::nullopt)
{
    MemoryFile file(bytes);
    return Read(file, [request](Size own) { return std::optional(request ? *request : WholeAt(own)); });
}

// The picture's rows as 0xAARRGGBB.
std::vector<std::uint32_t> PixelsOf(const std::string& bytes, std::optional<Request> request = std::nullopt)
{
    const Reading reading = ReadBytes(bytes, request);
    EXPECT_EQ(reading.verdict, Verdict::Picture);
    return reading.pixels.argb;
}

constexpr std::uint32_t Black = 0xFF000000u;
std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// ---- pixel formats -------------------------------------------------------

struct FormatCase {
    const char* label;
    Raw raw;
    std::vector<std::uint32_t> expected; // top row first
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, GiveEveryPixel)
{
    EXPECT_EQ(PixelsOf(Build(GetParam().raw)), GetParam().expected);
}

const std::vector<std::uint32_t> Grey4 = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};

INSTANTIATE_TEST_SUITE_P(Bitmaps, Formats, ::testing::Values(
    // 1 bit: the leftmost pixel in the top bit.
    FormatCase{"one_bit", {.width = 3, .bits = 1, .palette = {0x102030, 0x405060}, .pixels = std::string("\xA0\0\0\0", 4)},
               {Opaque(0x405060), Opaque(0x102030), Opaque(0x405060)}},
    FormatCase{"two_bits", {.width = 4, .bits = 2, .palette = Grey4, .pixels = std::string("\x1B\0\0\0", 4)},
               {Opaque(0), Opaque(0x555555), Opaque(0xAAAAAA), Opaque(0xFFFFFF)}},
    FormatCase{"four_bits", {.width = 3, .bits = 4, .palette = Grey4, .pixels = std::string("\x32\x10\0\0", 4)},
               {Opaque(0xFFFFFF), Opaque(0xAAAAAA), Opaque(0x555555)}},
    // Indices the short table leaves out are black.
    FormatCase{"short_table", {.width = 3, .bits = 8, .palette = {0x112233}, .pixels = std::string("\0\x01\xFF\0", 4)},
               {Opaque(0x112233), Black, Black}},
    // Bottom row first in the file.
    FormatCase{"rows_bottom_up", {.width = 1, .height = 2, .bits = 8, .palette = Grey4,
                                  .pixels = std::string("\x01\0\0\0\x02\0\0\0", 8)},
               {Opaque(0xAAAAAA), Opaque(0x555555)}},
    FormatCase{"rows_top_down", {.width = 1, .height = -2, .bits = 8, .palette = Grey4,
                                 .pixels = std::string("\x01\0\0\0\x02\0\0\0", 8)},
               {Opaque(0x555555), Opaque(0xAAAAAA)}},
    // 5-bit channels widened to the full range: 31 is 255, 16 is 132.
    FormatCase{"rgb555", {.width = 2, .bits = 16, .pixels = std::string("\xFF\x7F\x10\x42", 4)},
               {Opaque(0xFFFFFF), Opaque(0x848484)}},
    FormatCase{"rgb565", {.width = 2, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                          .pixels = std::string("\xE0\x07\x1F\xF8", 4)},
               {Opaque(0x00FF00), Opaque(0xFF00FF)}},
    // 32 bits without masks: the fourth byte is not alpha.
    FormatCase{"rgb32_fourth_byte_ignored", {.width = 1, .bits = 32, .pixels = std::string("\x30\x20\x10\x00", 4)},
               {Opaque(0x102030)}},
    // An alpha mask is passed over: the colours, 4 bits widened, opaque.
    FormatCase{"alpha_bitfields", {.width = 2, .bits = 16, .compression = 6, .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
                                   .pixels = std::string("\x00\xFF\x8F\x70", 4)},
               {0xFFFF0000u, 0xFF0088FFu}},
    FormatCase{"mask_wider_than_8_bits", {.width = 1, .bits = 32, .compression = 3,
                                          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                                          .pixels = std::string("\xFF\x03\x00\x20", 4)},
               {Opaque(0x800000 | 0x0000FF)}},
    // Run lengths: a run, the end of a row, a delta, an odd absolute run.
    FormatCase{"rle8", {.width = 4, .height = 3, .bits = 8, .compression = 1, .palette = Grey4,
                        .pixels = std::string("\x04\x01\x00\x00"       // bottom row: 4 x 1
                                              "\x00\x02\x01\x01"       // right 1, up 1: skip the middle row to x=1
                                              "\x00\x03\x02\x03\x01\x00" // absolute 2,3,1 (padded)
                                              "\x00\x01", 16)},
               {Black, Opaque(0xAAAAAA), Opaque(0xFFFFFF), Opaque(0x555555),
                Black, Black, Black, Black,
                Opaque(0x555555), Opaque(0x555555), Opaque(0x555555), Opaque(0x555555)}},
    FormatCase{"rle4", {.width = 5, .bits = 4, .compression = 2, .palette = Grey4,
                        .pixels = std::string("\x03\x12\x00\x03\x30\x00\x00\x01", 8)},
               {Opaque(0x555555), Opaque(0xAAAAAA), Opaque(0x555555), Opaque(0xFFFFFF), Opaque(0)}},
    // Data ending early ends the picture: the rest is black.
    FormatCase{"rle8_cut_short", {.width = 2, .height = 2, .bits = 8, .compression = 1, .palette = Grey4,
                                  .pixels = std::string("\x02\x03", 2)},
               {Black, Black, Opaque(0xFFFFFF), Opaque(0xFFFFFF)}},
    // A run past the end of its row is cut there.
    FormatCase{"rle8_run_past_the_row", {.width = 2, .height = 1, .bits = 8, .compression = 1, .palette = Grey4,
                                         .pixels = std::string("\xFF\x02\x00\x01", 4)},
               {Opaque(0xAAAAAA), Opaque(0xAAAAAA)}}),
    [](const auto& row) { return std::string(row.param.label); });

// Whatever a pixel's alpha, the reader gives its colour as stored, opaque,
// at the file's size and shrunk.
TEST(Alpha, IsNotShown)
{
    for (const wallturn::test::AlphaBitmap& row : wallturn::test::AlphaBitmaps()) {
        SCOPED_TRACE(row.label);
        const std::string bytes = wallturn::test::MakeAlphaBitmap(row);
        for (const std::vector<std::uint32_t>& pixels : {PixelsOf(bytes), PixelsOf(bytes, WholeAt({3, 2}))}) {
            ASSERT_FALSE(pixels.empty());
            for (const std::uint32_t p : pixels) ASSERT_EQ(p, Opaque(row.rgb)) << std::hex << p;
        }
    }
}

// Every header version holds the same picture.
TEST(Headers, EveryVersionGivesTheSamePixels)
{
    const std::vector<std::uint32_t> expected = PixelsOf(MakeBitmap());
    for (const std::uint32_t header : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        SCOPED_TRACE(header);
        EXPECT_EQ(PixelsOf(MakeBitmap({.headerSize = header})), expected);
        if (header != 12 && header != 16 && header != 64) {
            EXPECT_EQ(PixelsOf(MakeBitmap({.headerSize = header, .bitsPerPixel = 32, .compression = 3})), expected);
        }
    }
    ASSERT_EQ(expected.size(), 24u);
    EXPECT_EQ(expected[0], Opaque(wallturn::test::FixtureColour(0, 0)));
    EXPECT_EQ(expected[23], Opaque(wallturn::test::FixtureColour(5, 3)));
}

// ---- verdicts --------------------------------------------------------------

struct VerdictCase {
    const char* label;
    std::string bytes;
    Verdict verdict;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, JudgeTheFile)
{
    const Reading reading = ReadBytes(GetParam().bytes, WholeAt({8, 8}));
    EXPECT_EQ(reading.verdict, GetParam().verdict);
    if (reading.verdict != Verdict::Picture) {
        EXPECT_TRUE(reading.pixels.argb.empty());
    }
}

std::string With(std::string bytes, std::size_t at, std::uint32_t value, int size = 4)
{
    Put(bytes, at, value, size);
    return bytes;
}

Raw Rle8(int width, int height, std::string data)
{
    return {.width = width, .height = height, .bits = 8, .compression = 1, .palette = Grey4, .pixels = std::move(data)};
}

INSTANTIATE_TEST_SUITE_P(Files, Verdicts, ::testing::Values(
    VerdictCase{"empty", "", Verdict::Empty},
    VerdictCase{"one_byte", "B", Verdict::TooShort},
    VerdictCase{"thirteen_bytes", MakeBitmap().substr(0, 13), Verdict::TooShort},
    VerdictCase{"file_header_only", MakeBitmap().substr(0, 14), Verdict::NotAPicture},
    VerdictCase{"text", "These are notes, not a picture.\n", Verdict::NotAPicture},
    VerdictCase{"png_signature", "\x89PNG\r\n\x1a\n" + std::string(64, '\0'), Verdict::NotAPicture},
    VerdictCase{"bitmap_array", "BA" + MakeBitmap().substr(2), Verdict::NotAPicture},
    VerdictCase{"header_size_41", With(MakeBitmap(), 14, 41), Verdict::NotAPicture},
    VerdictCase{"header_cut_short", MakeBitmap({.headerSize = 124}).substr(0, 100), Verdict::NotAPicture},
    VerdictCase{"two_planes", With(MakeBitmap(), 26, 2, 2), Verdict::NotAPicture},
    VerdictCase{"width_zero", With(MakeBitmap(), 18, 0), Verdict::NotAPicture},
    VerdictCase{"width_negative", With(MakeBitmap(), 18, 0xFFFFFFFFu), Verdict::NotAPicture},
    VerdictCase{"height_zero", With(MakeBitmap(), 22, 0), Verdict::NotAPicture},
    VerdictCase{"width_over_the_limit", Build(Rle8(65536, 1, std::string("\0\x01", 2))), Verdict::NotAPicture},
    VerdictCase{"pixels_over_the_limit", Build(Rle8(10001, 10000, std::string("\0\x01", 2))), Verdict::NotAPicture},
    VerdictCase{"pixels_at_the_limit", Build(Rle8(10000, 10000, std::string("\0\x01", 2))), Verdict::Picture},
    VerdictCase{"three_bits", MakeBitmap({.bitsPerPixel = 3}), Verdict::NotAPicture},
    VerdictCase{"sixty_four_bits", With(MakeBitmap(), 28, 64, 2), Verdict::NotAPicture},
    VerdictCase{"jpeg_inside", With(MakeBitmap(), 30, 4), Verdict::NotAPicture},
    VerdictCase{"png_inside", With(MakeBitmap(), 30, 5), Verdict::NotAPicture},
    VerdictCase{"os2_huffman", With(MakeBitmap({.headerSize = 64, .bitsPerPixel = 32, .compression = 3}), 30, 3),
                Verdict::NotAPicture},
    VerdictCase{"masks_all_zero", With(With(With(MakeBitmap({.bitsPerPixel = 32, .compression = 3}), 54, 0), 58, 0), 62, 0),
                Verdict::NotAPicture},
    VerdictCase{"rle_top_down", Build(Rle8(2, -2, std::string("\0\x01", 2))), Verdict::NotAPicture},
    VerdictCase{"rle_with_wrong_bits", With(Build(Rle8(2, 2, std::string("\0\x01", 2))), 28, 4, 2), Verdict::NotAPicture},
    VerdictCase{"rows_missing", MakeBitmap().substr(0, MakeBitmap().size() - 30), Verdict::NotAPicture},
    VerdictCase{"headers_only", MakeBitmap({.withPixels = false}), Verdict::NotAPicture},
    // The padding of the last row may be left out.
    VerdictCase{"last_padding_missing", MakeBitmap({.width = 5}).substr(0, MakeBitmap({.width = 5}).size() - 1),
                Verdict::Picture},
    VerdictCase{"rle_without_data", Build(Rle8(2, 2, "")), Verdict::NotAPicture},
    VerdictCase{"indexed_without_a_table", Build({.width = 1, .bits = 8, .pixels = std::string(4, '\0')}),
                Verdict::NotAPicture}),
    [](const auto& row) { return std::string(row.param.label); });

// ---- writing at a size -------------------------------------------------

// One row of grey levels, as a 24-bit picture of `height` equal rows.
std::string GreyRows(const std::vector<int>& levels, int height = 1)
{
    return MakeBitmap({.width = static_cast<std::int32_t>(levels.size()),
                       .height = height,
                       .colour = [levels](int x, int) {
                           const auto v = static_cast<std::uint32_t>(levels[static_cast<std::size_t>(x)]);
                           return v << 16 | v << 8 | v;
                       }});
}

std::vector<int> Greys(const std::vector<std::uint32_t>& pixels)
{
    std::vector<int> greys;
    for (std::uint32_t p : pixels) greys.push_back(static_cast<int>(p & 0xFF));
    return greys;
}

struct ScaleCase {
    const char* label;
    std::vector<int> levels;
    int width;
    std::vector<int> expected;
};

class Scaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scaling, AveragesAreasAndRepeatsPixels)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(Greys(PixelsOf(GreyRows(c.levels), WholeAt({c.width, 1}))), c.expected);
    // The same along the other side: a column of those levels.
    std::vector<std::uint32_t> column;
    const std::string tall = MakeBitmap({.width = 1,
                                         .height = static_cast<std::int32_t>(c.levels.size()),
                                         .colour = [&](int, int y) {
                                             const auto v = static_cast<std::uint32_t>(c.levels[static_cast<std::size_t>(y)]);
                                             return v << 16 | v << 8 | v;
                                         }});
    EXPECT_EQ(Greys(PixelsOf(tall, WholeAt({1, c.width}))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Scaling, ::testing::Values(
    ScaleCase{"halved", {0, 100, 200, 255}, 2, {50, 228}},
    // Uneven: the middle pixel is split between both outputs.
    ScaleCase{"three_to_two", {0, 90, 240}, 2, {30, 190}},
    ScaleCase{"all_to_one", {10, 20, 30, 40, 50}, 1, {30}},
    // 25 of 49, just above a half: rounded up (49 times the nearest double
    // to 1/49 falls just short of 1).
    ScaleCase{"just_over_a_half_of_49", [] {
        std::vector<int> levels(49, 0);
        std::fill_n(levels.begin(), 25, 1);
        return levels;
    }(), 1, {1}},
    // Enlarged: each output pixel is the source pixel under its centre.
    ScaleCase{"two_to_five", {7, 200}, 5, {7, 7, 200, 200, 200}},
    ScaleCase{"tripled", {1, 2}, 6, {1, 1, 1, 2, 2, 2}},
    ScaleCase{"same_size", {3, 4, 5}, 3, {3, 4, 5}}),
    [](const auto& row) { return std::string(row.param.label); });

// Hundreds of rows under each output row (more than 257 white ones, which
// no 16-bit sum holds), some of them across two: each output row is still
// the exact area average, rounded half up.
TEST(Scaling, ManyRowsUnderOneOutputRowAverageExactly)
{
    const std::vector<std::function<int(int)>> levels = {
        [](int) { return 255; },
        [](int y) { return y % 2 == 0 ? 255 : 0; },
        [](int y) { return 255 - y % 256; },
    };
    for (const int rows : {1000, 1800, 1801}) {
        for (std::size_t l = 0; l < levels.size(); ++l) {
            for (const int outputRows : {1, 3}) {
                SCOPED_TRACE(std::to_string(rows) + " rows, levels " + std::to_string(l) + ", to "
                             + std::to_string(outputRows));
                const std::string tall = MakeBitmap({.width = 1, .height = rows, .colour = [&](int, int y) {
                    const auto v = static_cast<std::uint32_t>(levels[l](y));
                    return v << 16 | v << 8 | v;
                }});
                // Output row j covers source rows [j*rows, (j+1)*rows) in
                // units of 1/outputRows of a row.
                std::vector<int> expected;
                for (std::int64_t j = 0; j < outputRows; ++j) {
                    std::int64_t sum = 0;
                    for (std::int64_t y = 0; y < rows; ++y) {
                        const std::int64_t overlap =
                            std::min((y + 1) * outputRows, (j + 1) * rows) - std::max(y * outputRows, j * rows);
                        if (overlap > 0) sum += overlap * levels[l](static_cast<int>(y));
                    }
                    expected.push_back(static_cast<int>((sum + rows / 2) / rows));
                }
                EXPECT_EQ(Greys(PixelsOf(tall, WholeAt({1, outputRows}))), expected);
            }
        }
    }
}

// Large pictures shrunk: every output pixel is the exact area average of
// the source pixels under it, rounded half up, whatever the row length
// (an odd number of bytes, rows as long as the reader's pieces), the order
// of the rows, the number of rows under one output row (more than 257, which
// no 16-bit sum holds), the part asked for and the bits a pixel.
struct LargeShrinkCase {
    const char* label;
    int width;
    int height; // negative: rows stored top-down
    std::uint16_t bits;
    Request request;
    std::uint32_t (*colour)(int x, int y);
};

// Bytes that carry into one another when summed, from a hash of the place.
std::uint32_t Scattered(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    return (h ^ h >> 13) & 0xFFFFFF;
}
std::uint32_t White(int, int) { return 0xFFFFFF; }

std::vector<std::uint32_t> ExactAreaAverage(const LargeShrinkCase& c)
{
    const std::int64_t sw = c.width;
    const std::int64_t sh = c.height < 0 ? -c.height : c.height;
    const std::int64_t ow = c.request.scaledTo.width;
    const std::int64_t oh = c.request.scaledTo.height;
    const Rect keep = c.request.keep;
    // In units of 1/o of a source pixel, output pixel j covers [j*s, (j+1)*s)
    // and source pixel k covers [k*o, (k+1)*o).
    const auto overlap = [](std::int64_t j, std::int64_t k, std::int64_t s, std::int64_t o) {
        return std::max<std::int64_t>(0, std::min((k + 1) * o, (j + 1) * s) - std::max(k * o, j * s));
    };
    std::vector<std::uint32_t> pixels;
    for (std::int64_t j = keep.y; j < keep.y + keep.height; ++j) {
        for (std::int64_t i = keep.x; i < keep.x + keep.width; ++i) {
            std::array<std::int64_t, 3> sums{};
            for (std::int64_t y = j * sh / oh; y < std::min(sh, (j + 1) * sh / oh + 1); ++y) {
                const std::int64_t wy = overlap(j, y, sh, oh);
                for (std::int64_t x = i * sw / ow; x < std::min(sw, (i + 1) * sw / ow + 1); ++x) {
                    const std::int64_t w = wy * overlap(i, x, sw, ow);
                    const std::uint32_t colour = c.colour(static_cast<int>(x), static_cast<int>(y));
                    for (int channel = 0; channel < 3; ++channel) sums[static_cast<std::size_t>(channel)] += w * (colour >> (8 * channel) & 0xFF);
                }
            }
            std::uint32_t pixel = 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel)
                pixel |= static_cast<std::uint32_t>((sums[static_cast<std::size_t>(channel)] + sw * sh / 2) / (sw * sh)) << (8 * channel);
            pixels.push_back(pixel);
        }
    }
    return pixels;
}

class LargeShrinks : public ::testing::TestWithParam<LargeShrinkCase> {};

TEST_P(LargeShrinks, AverageEveryAreaExactly)
{
    const LargeShrinkCase& c = GetParam();
    const std::string bytes = MakeBitmap({.width = c.width, .height = c.height, .bitsPerPixel = c.bits,
                                          .compression = c.bits == 32 ? 3u : 0u, .colour = c.colour});
    const Reading reading = ReadBytes(bytes, c.request);
    ASSERT_EQ(reading.verdict, Verdict::Picture);
    ASSERT_EQ(reading.pixels.width, c.request.keep.width);
    ASSERT_EQ(reading.pixels.height, c.request.keep.height);
    const std::vector<std::uint32_t> expected = ExactAreaAverage(c);
    std::size_t wrong = 0;
    for (std::size_t p = 0; p < expected.size(); ++p)
        if (reading.pixels.argb[p] != expected[p] && wrong++ < 5)
            ADD_FAILURE() << "pixel " << p % static_cast<std::size_t>(c.request.keep.width) << ", "
                          << p / static_cast<std::size_t>(c.request.keep.width) << ": " << std::hex << reading.pixels.argb[p]
                          << " instead of " << expected[p];
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, LargeShrinks, ::testing::Values(
    // 4503 bytes a row (odd) and 3 MB in all: many of the reader's pieces,
    // rows lying across two output rows.
    LargeShrinkCase{"odd_row_bytes_over_many_pieces", 1501, 700, 24, WholeAt({37, 9}), Scattered},
    LargeShrinkCase{"top_down", 1501, -700, 24, WholeAt({37, 9}), Scattered},
    LargeShrinkCase{"even_row_bytes", 1500, 699, 24, WholeAt({100, 33}), Scattered},
    // The preview's shrink along the row: 267 columns of 22 or 23 pixels.
    LargeShrinkCase{"preview_columns", 6000, 80, 24, WholeAt({267, 4}), Scattered},
    // 1000 rows under the one output row: more than a 16-bit sum holds,
    // white ones and ones whose bytes carry.
    LargeShrinkCase{"white_rows_past_16_bits", 7, 1000, 24, WholeAt({3, 1}), White},
    LargeShrinkCase{"scattered_rows_past_16_bits", 1501, 1000, 24, WholeAt({5, 1}), Scattered},
    // A part that starts at an odd byte of the row.
    LargeShrinkCase{"part_of_the_output", 1501, 700, 24, Request{{300, 140}, {17, 5, 200, 120}}, Scattered},
    // One row per piece of the reader's.
    LargeShrinkCase{"rows_as_long_as_a_piece", 65535, 6, 24, WholeAt({100, 2}), Scattered},
    LargeShrinkCase{"thirty_two_bits", 1501, 700, 32, WholeAt({37, 9}), Scattered},
    // Two million pixels and more are read in two halves at once: an odd
    // number of output rows, rows across the halves' edge, a part.
    LargeShrinkCase{"read_in_halves", 2001, 1000, 24, WholeAt({37, 9}), Scattered},
    LargeShrinkCase{"read_in_halves_top_down", 2001, -1000, 24, WholeAt({40, 7}), Scattered},
    LargeShrinkCase{"halves_of_a_part", 2001, 1000, 24, Request{{300, 150}, {17, 5, 200, 3}}, Scattered},
    LargeShrinkCase{"halves_at_full_size", 2000, 1000, 32, Request{{2000, 1000}, {500, 400, 300, 200}}, Scattered}),
    [](const auto& row) { return std::string(row.param.label); });

// A file whose reading fails partway through the pixels (shrunk or broken
// since it was opened) is not a picture, wherever the failure falls.
class FailingAfter final : public wallturn::picture::ByteSource {
public:
    FailingAfter(std::string bytes, std::uint64_t readable) : bytes_(std::move(bytes)), readable_(readable) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (offset >= readable_) return 0;
        const std::size_t count = std::min<std::size_t>(into.size(), static_cast<std::size_t>(readable_ - offset));
        std::copy_n(bytes_.data() + offset, count, into.data());
        return count;
    }

private:
    std::string bytes_;
    std::uint64_t readable_;
};

// A file whose reading throws: the reader passes the exception on, from
// whichever half of a picture read in halves it comes.
class ThrowingAfter final : public wallturn::picture::ByteSource {
public:
    ThrowingAfter(std::string bytes, std::uint64_t readable) : file_(std::move(bytes)), readable_(readable) {}
    std::uint64_t Size() const override { return file_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (offset + into.size() > readable_) throw std::runtime_error("unreadable");
        return file_.ReadAt(offset, into);
    }

private:
    MemoryFile file_;
    std::uint64_t readable_;
};

TEST(LargeShrinks, ReadThrowingIsPassedOnFromEitherHalf)
{
    const std::string bytes = MakeBitmap({.width = 2001, .height = 1000, .colour = Scattered});
    // The rows are stored bottom row first: the lower half is read from the
    // start of the file, the upper from the middle on.
    for (const std::uint64_t readable : {std::uint64_t{100'000}, static_cast<std::uint64_t>(bytes.size()) - 100'000}) {
        SCOPED_TRACE(readable);
        ThrowingAfter file(bytes, readable);
        EXPECT_THROW(Read(file, [](Size) { return std::optional(WholeAt({37, 9})); }), std::runtime_error);
    }
}

TEST(LargeShrinks, ReadFailingPartwayIsNotAPicture)
{
    const std::string bytes = MakeBitmap({.width = 1501, .height = 700, .colour = Scattered});
    const std::uint64_t pixelsAt = 54;
    const std::uint64_t stride = 4504;
    // Within a row, at the end of one of the reader's pieces (58 rows), just
    // after it, and in the last row's last pixel (its padding may be left
    // out, not a pixel).
    for (const std::uint64_t readable : {pixelsAt + 10 * stride + 7, pixelsAt + 58 * stride, pixelsAt + 58 * stride + 1,
                                         static_cast<std::uint64_t>(bytes.size()) - 2}) {
        SCOPED_TRACE(readable);
        FailingAfter file(bytes, readable);
        const Reading reading = Read(file, [](Size) { return std::optional(WholeAt({37, 9})); });
        EXPECT_EQ(reading.verdict, Verdict::NotAPicture);
        EXPECT_TRUE(reading.pixels.argb.empty());
    }
    // Read in halves, failing in the rows of one half only: the upper half's
    // when rows are stored bottom row first, the lower's when top row first.
    for (const std::int32_t height : {1000, -1000}) {
        SCOPED_TRACE(height);
        const std::string large = MakeBitmap({.width = 2001, .height = height, .colour = Scattered});
        FailingAfter file(large, large.size() - 100'000);
        const Reading reading = Read(file, [](Size) { return std::optional(WholeAt({37, 9})); });
        EXPECT_EQ(reading.verdict, Verdict::NotAPicture);
        EXPECT_TRUE(reading.pixels.argb.empty());
    }
}

// A small picture stretched shows its pixels: no colour between two is made.
TEST(Scaling, EnlargedCheckerboardKeepsOnlyItsTwoColours)
{
    const std::string board = MakeBitmap({.width = 4, .height = 4, .colour = [](int x, int y) {
        return (x + y) % 2 ? 0xFFFFFFu : 0u;
    }});
    for (std::uint32_t p : PixelsOf(board, WholeAt({267, 200}))) ASSERT_TRUE(p == Black || p == 0xFFFFFFFFu) << std::hex << p;
}

// Only the part asked for is written, and it is that part of the whole.
TEST(Scaling, KeptPartEqualsThatPartOfTheWhole)
{
    const std::string bytes = MakeBitmap({.width = 9, .height = 7});
    for (const Enlarging enlarging : {Enlarging::Nearest, Enlarging::Bilinear})
    for (const Size size : {Size{9, 7}, Size{4, 3}, Size{20, 15}, Size{4, 15}}) {
        const std::vector<std::uint32_t> whole = PixelsOf(bytes, Request{size, {0, 0, size.width, size.height}, enlarging});
        const Rect part{1, 1, size.width - 2, size.height - 1};
        const Reading kept = ReadBytes(bytes, Request{size, part, enlarging});
        ASSERT_EQ(kept.pixels.width, part.width);
        ASSERT_EQ(kept.pixels.height, part.height);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                EXPECT_EQ(kept.pixels.argb[static_cast<std::size_t>(y * part.width + x)],
                          whole[static_cast<std::size_t>((y + part.y) * size.width + x + part.x)]);
    }
}

// ---- enlarging smoothly ----------------------------------------------------

Request Smooth(Size size) { return {size, {0, 0, size.width, size.height}, Enlarging::Bilinear}; }

class SmoothScaling : public ::testing::TestWithParam<ScaleCase> {};

// Each output pixel lies between the two source pixels nearest its centre,
// weighted by its distance to them; past the outer centres, the edge pixel.
TEST_P(SmoothScaling, WeighsTheTwoNearestPixels)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(Greys(PixelsOf(GreyRows(c.levels), Smooth({c.width, 1}))), c.expected);
    const std::string tall = MakeBitmap({.width = 1,
                                         .height = static_cast<std::int32_t>(c.levels.size()),
                                         .colour = [&](int, int y) {
                                             const auto v = static_cast<std::uint32_t>(c.levels[static_cast<std::size_t>(y)]);
                                             return v << 16 | v << 8 | v;
                                         }});
    EXPECT_EQ(Greys(PixelsOf(tall, Smooth({1, c.width}))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SmoothScaling, ::testing::Values(
    ScaleCase{"doubled", {0, 200}, 4, {0, 50, 150, 200}},
    ScaleCase{"two_to_five", {0, 250}, 5, {0, 25, 125, 225, 250}},
    ScaleCase{"one_pixel", {77}, 5, {77, 77, 77, 77, 77}},
    // Shrinking stays an area average, as without smoothing.
    ScaleCase{"three_to_two", {0, 90, 240}, 2, {30, 190}},
    ScaleCase{"same_size", {3, 4, 5}, 3, {3, 4, 5}}),
    [](const auto& row) { return std::string(row.param.label); });

// A ramp stays a ramp: every enlarged pixel is the ramp's value at its
// centre (within rounding), clamped to the outer pixels' beyond them, for
// rows stored bottom-up and top-down alike, at odd sizes.
TEST(SmoothScaling, EnlargedRampIsTheRampAtEachCentre)
{
    const int width = 5;
    const int height = 3;
    const auto level = [](double x, double y) { return 40.0 * x + 10.0 * y + 7.0; };
    for (const int storedHeight : {height, -height}) {
        const std::string ramp = MakeBitmap({.width = width, .height = storedHeight, .colour = [&](int x, int y) {
            const auto v = static_cast<std::uint32_t>(level(x, y));
            return v << 16 | v << 8 | v;
        }});
        for (const Size size : {Size{20, 12}, Size{17, 7}, Size{5, 11}}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (storedHeight < 0 ? " top-down" : ""));
            const std::vector<int> greys = Greys(PixelsOf(ramp, Smooth(size)));
            ASSERT_EQ(greys.size(), static_cast<std::size_t>(size.width * size.height));
            for (int j = 0; j < size.height; ++j)
                for (int i = 0; i < size.width; ++i) {
                    const double x = std::clamp((i + 0.5) * width / size.width - 0.5, 0.0, width - 1.0);
                    const double y = std::clamp((j + 0.5) * height / size.height - 0.5, 0.0, height - 1.0);
                    EXPECT_NEAR(greys[static_cast<std::size_t>(j * size.width + i)], level(x, y), 0.51) << i << ", " << j;
                }
        }
    }
}

// A picture large enough to be read in two halves at once: each half
// enlarges its own rows, the rows about the seam between them too.
TEST(SmoothScaling, PictureReadInHalvesIsEnlargedAcrossTheSeam)
{
    const int width = 2000;
    const int height = 1000;
    const auto red = [&](double x) { return x * 255.0 / (width - 1); };
    const auto green = [&](double y) { return y * 255.0 / (height - 1); };
    const std::string ramp = MakeBitmap({.width = width, .height = height, .colour = [&](int x, int y) {
        return static_cast<std::uint32_t>(std::lround(red(x))) << 16 | static_cast<std::uint32_t>(std::lround(green(y))) << 8;
    }});
    const Size size{2500, 1201};
    const std::vector<std::uint32_t> pixels = PixelsOf(ramp, Smooth(size));
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    for (const int j : {0, 1, 299, 599, 600, 601, 602, 900, 1200})
        for (const int i : {0, 1, 1249, 1250, 2499}) {
            const double x = std::clamp((i + 0.5) * width / size.width - 0.5, 0.0, width - 1.0);
            const double y = std::clamp((j + 0.5) * height / size.height - 0.5, 0.0, height - 1.0);
            const std::uint32_t p = pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(i)];
            EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), red(x), 1.0) << i << ", " << j;
            EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), green(y), 1.0) << i << ", " << j;
        }
}

// Growing along one side and shrinking along the other: bilinear along the
// row, an area average down the columns.
TEST(SmoothScaling, GrowsOneSideAndAveragesTheOther)
{
    const std::string picture = MakeBitmap({.width = 2, .height = 4, .colour = [](int x, int y) {
        const auto v = static_cast<std::uint32_t>((x == 0 ? 0 : 200) + 10 * y);
        return v << 16 | v << 8 | v;
    }});
    EXPECT_EQ(Greys(PixelsOf(picture, Smooth({4, 2}))), (std::vector<int>{5, 55, 155, 205, 25, 75, 175, 225}));
}

// A picture's alpha is not shown when it is enlarged smoothly either.
TEST(SmoothScaling, AlphaIsNotShown)
{
    const std::string picture = MakeBitmap({.width = 2, .height = 1, .bitsPerPixel = 32, .compression = 6,
                                            .alphaMask = 0xFF000000u, .colour = [](int x, int) {
                                                return x == 0 ? 0x00FF0000u : 0x800000FFu;
                                            }});
    EXPECT_EQ(PixelsOf(picture, Smooth({4, 1})),
              (std::vector<std::uint32_t>{0xFFFF0000u, 0xFFBF0040u, 0xFF4000BFu, 0xFF0000FFu}));
}

TEST(Scaling, NoRequestReadsThroughWithoutPixels)
{
    MemoryFile file(MakeBitmap());
    const Reading reading = Read(file, nullptr);
    EXPECT_EQ(reading.verdict, Verdict::Picture);
    EXPECT_EQ(reading.size, (Size{6, 4}));
    EXPECT_TRUE(reading.pixels.argb.empty());
}

// ---- files that claim more than they hold -----------------------------------

// 10000 x 10000 pixels in a few hundred bytes of run lengths: read at the
// preview's size, the rows the data never reaches are black.
TEST(Bombs, RunLengthsClaimingAHugePictureEndWhereTheirDataEnds)
{
    std::string runs;
    for (int row = 0; row < 100; ++row) runs += std::string("\xFF\x03\x00\x00", 4); // 255 white, end of row
    ASSERT_LE(Build(Rle8(10000, 10000, runs)).size(), 2048u);
    const Reading reading = ReadBytes(Build(Rle8(10000, 10000, runs)), WholeAt({100, 100}));
    ASSERT_EQ(reading.verdict, Verdict::Picture);
    // Each output pixel averages 100 x 100 source pixels. The white runs
    // cover the bottom-left 255 x 100: two output pixels wholly, 55% of the
    // third, nothing above the bottom row.
    const auto at = [&](int x, int y) { return reading.pixels.argb[static_cast<std::size_t>(y * 100 + x)]; };
    EXPECT_EQ(at(0, 99), 0xFFFFFFFFu);
    EXPECT_EQ(at(1, 99), 0xFFFFFFFFu);
    EXPECT_EQ(at(2, 99) & 0xFF, 140u);
    EXPECT_EQ(at(3, 99), Black);
    EXPECT_EQ(at(0, 98), Black);
    EXPECT_EQ(at(0, 0), Black);
}

// A photograph's size is no reason to refuse: 8688 x 5792 is read through
// for the desktop check and read at a screen's part for the root window.
TEST(Bombs, PhotoSizedPictureIsAPictureEverywhere)
{
    const std::string photo = Build(Rle8(8688, 5792, std::string("\x10\x02\x00\x01", 4)));
    MemoryFile file(photo);
    EXPECT_EQ(Read(file, nullptr).verdict, Verdict::Picture);
    const Reading part = ReadBytes(photo, Request{{8688, 5792}, {0, 5792 - 1080, 1920, 1080}});
    ASSERT_EQ(part.verdict, Verdict::Picture);
    ASSERT_EQ(part.pixels.argb.size(), 1920u * 1080u);
    // The bottom row's run of 16 pixels of colour 2, the rest black.
    EXPECT_EQ(part.pixels.argb[1079 * 1920 + 15], Opaque(0xAAAAAA));
    EXPECT_EQ(part.pixels.argb[1079 * 1920 + 16], Black);
}

TEST(Bombs, TopDownRunLengthsAreRefused)
{
    EXPECT_EQ(ReadBytes(Build(Rle8(10000, -10000, std::string(1000, '\x01'))), WholeAt({267, 200})).verdict,
              Verdict::NotAPicture);
}

// ---- positions far past the row --------------------------------------------

// 34 MB of deltas move the position 2.2 billion pixels right of a 4-pixel
// row; whatever comes next in that row lands nowhere, and the next row is
// drawn from its start. Each case follows the deltas with one kind of move.
struct FarCase {
    const char* label;
    int bits;
    std::string after;   // after the deltas, before the end of the row
    int whiteRow;        // image row (0 = top) that the white pair, after the end of the row, lands in
};

class FarPastTheRow : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarPastTheRow, DrawsNothingThereAndGoesOnWithTheNextRow)
{
    const FarCase& c = GetParam();
    const std::string whitePair = c.bits == 8 ? std::string("\x02\x03", 2) : std::string("\x02\x33", 2);
    const std::string data = wallturn::test::DeltasRight(wallturn::test::DeltasPastTheIntRange) + c.after
        + std::string("\x00\x00", 2) + whitePair + std::string("\x00\x01", 2);
    const std::string file = wallturn::test::RunLengthBitmap(c.bits, 4, 3, data);
    std::vector<std::uint32_t> expected(12, Black);
    expected[static_cast<std::size_t>(4 * c.whiteRow)] = expected[static_cast<std::size_t>(4 * c.whiteRow + 1)] =
        0xFFFFFFFFu;
    EXPECT_EQ(PixelsOf(file), expected);
    // Shrunk and read through, as the preview and the desktop check read it.
    EXPECT_EQ(ReadBytes(file, WholeAt({2, 2})).verdict, Verdict::Picture);
    MemoryFile through(file);
    EXPECT_EQ(Read(through, nullptr).verdict, Verdict::Picture);
}

INSTANTIATE_TEST_SUITE_P(RunLengths, FarPastTheRow, ::testing::Values(
    FarCase{"rle8_then_a_run", 8, std::string("\x01\x01", 2), 1},
    FarCase{"rle8_then_an_absolute_run", 8, std::string("\x00\x03\x01\x02\x03\x00", 6), 1},
    FarCase{"rle8_then_another_delta", 8, std::string("\x00\x02\x01\x00\x01\x02", 6), 1},
    // A move down keeps the column, still past the row's end.
    FarCase{"rle8_then_down_then_a_run", 8, std::string("\x00\x02\x00\x01\x01\x01", 6), 0},
    FarCase{"rle4_then_a_run", 4, std::string("\x03\x12", 2), 1},
    FarCase{"rle4_then_an_absolute_run", 4, std::string("\x00\x03\x12\x30", 4), 1},
    FarCase{"rle4_then_down_then_a_run", 4, std::string("\x00\x02\x00\x01\x01\x11", 6), 0}),
    [](const auto& row) { return std::string(row.param.label); });

// A part asked for is cut to the picture at any numbers; what lies wholly
// outside is nothing to write (the file is read through all the same).
struct PartCase {
    const char* label;
    Rect keep;
    Rect written; // within the 100 x 100 output; width 0: none
};

class PartsAtTheEdgesOfInt : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartsAtTheEdgesOfInt, AreCutToThePicture)
{
    const PartCase& c = GetParam();
    const std::string bytes = MakeBitmap({.width = 7, .height = 5});
    const Reading reading = ReadBytes(bytes, Request{{100, 100}, c.keep});
    ASSERT_EQ(reading.verdict, Verdict::Picture);
    ASSERT_EQ(reading.pixels.width, c.written.width);
    ASSERT_EQ(reading.pixels.height, c.written.height);
    if (c.written.width == 0) {
        EXPECT_TRUE(reading.pixels.argb.empty());
        return;
    }
    const std::vector<std::uint32_t> whole = PixelsOf(bytes, WholeAt({100, 100}));
    for (int y = 0; y < c.written.height; ++y)
        for (int x = 0; x < c.written.width; ++x)
            ASSERT_EQ(reading.pixels.argb[static_cast<std::size_t>(y * c.written.width + x)],
                      whole[static_cast<std::size_t>((y + c.written.y) * 100 + x + c.written.x)]);
}

constexpr int IntMax = std::numeric_limits<int>::max();

INSTANTIATE_TEST_SUITE_P(Requests, PartsAtTheEdgesOfInt, ::testing::Values(
    PartCase{"left_at_int_max", {IntMax, 0, 10, 10}, {}},
    PartCase{"top_at_int_max", {0, IntMax, 10, 10}, {}},
    PartCase{"width_int_max", {1, 2, IntMax, 10}, {1, 2, 99, 10}},
    PartCase{"height_int_max", {3, 4, 10, IntMax}, {3, 4, 10, 96}},
    PartCase{"both_int_max", {90, 95, IntMax, IntMax}, {90, 95, 10, 5}}),
    [](const auto& row) { return std::string(row.param.label); });

// ---- names and files ----------------------------------------------------------

TEST(Names, OnlyBitmapNamesAreRead)
{
    wallturn::test::TempDir dir;
    const std::string png = dir.Write("photo.PNG", MakeBitmap()).string();
    const Reading reading = Read(png, "/", nullptr);
    EXPECT_EQ(reading.verdict, Verdict::UnknownExtension);
    EXPECT_EQ(reading.extension, "png");
    EXPECT_EQ(Read(dir.Write("photo.BmP", MakeBitmap()).string(), "/", nullptr).verdict, Verdict::Picture);
    EXPECT_EQ(LowerExtension("a.b\\c", "\\:"), "");
    EXPECT_EQ(LowerExtension("a.b\\c", "/"), "b\\c");
    EXPECT_EQ(LowerExtension("dir.d/name", "/"), "");
}

TEST(Files, MissingFilesAndFoldersCannotBeOpened)
{
    wallturn::test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder.bmp");
    EXPECT_EQ(Read((dir.Path() / "gone.bmp").string(), "/", nullptr).verdict, Verdict::CannotOpen);
    EXPECT_EQ(Read((dir.Path() / "folder.bmp").string(), "/", nullptr).verdict, Verdict::CannotOpen);
}

TEST(Files, LargerThanTheLimitIsNotAPicture)
{
    wallturn::test::TempDir dir;
    const std::filesystem::path path = dir.Write("big.bmp", MakeBitmap());
    // Sparse where the system allows it: no disk is filled.
    std::filesystem::resize_file(path, MaxFileBytes + 1);
    EXPECT_EQ(Read(path.string(), "/", nullptr).verdict, Verdict::NotAPicture);
    std::filesystem::resize_file(path, MaxFileBytes);
    EXPECT_EQ(Read(path.string(), "/", nullptr).verdict, Verdict::Picture);
}

// ---- a reading stopped from outside ------------------------------------------

// Several pieces of the reader's reading each: 32-bit rows (2000 x 2000, in
// a sparse file) and run lengths (runs of 16 pixels over 2000 x 8000).
std::filesystem::path StoppableFile(const wallturn::test::TempDir& dir, bool runLengths)
{
    if (!runLengths) {
        const std::filesystem::path path = dir.Path() / "rows.bmp";
        wallturn::test::WriteSparseBitmap(path, 2000, 2000);
        return path;
    }
    std::string row;
    for (int x = 0; x < 2000; x += 16) row += std::string("\x10\x01", 2);
    row += std::string("\x00\x00", 2);
    std::string runs;
    for (int y = 0; y < 8000; ++y) runs += row;
    return dir.Write("runs.bmp", Build(Rle8(2000, 8000, runs)));
}

struct StopCase {
    const char* label;
    bool runLengths;
};

class Stopping : public ::testing::TestWithParam<StopCase> {};

// Asked before each piece: unstopped, it is asked once a piece and the
// picture is read through; told to stop, the reading ends at once.
TEST_P(Stopping, EndsTheReadingAtTheNextPiece)
{
    wallturn::test::TempDir dir;
    const std::string path = StoppableFile(dir, GetParam().runLengths).string();
    const auto toPreview = [](Size) { return std::optional(WholeAt({267, 200})); };

    int asked = 0;
    PictureFile whole = PictureFile::Open(path, "/");
    ASSERT_EQ(whole.Judged(), Verdict::Picture);
    EXPECT_EQ(whole.Read(toPreview, [&] { return ++asked, false; }).verdict, Verdict::Picture);
    const int pieces = asked;
    EXPECT_GT(pieces, 4) << "too small a file to stop in its middle";

    // A large picture may be read by two readers at once, each of which
    // asks: each may ask a few times more on its way out (as one reader
    // did before there were two), never once a piece to the end.
    std::atomic<int> askedInAll = 0;
    std::atomic<int> askedAfterTheStop = 0;
    PictureFile stopped = PictureFile::Open(path, "/");
    stopped.Read(toPreview, [&] {
        const bool stop = ++askedInAll > 2;
        if (stop) ++askedAfterTheStop;
        return stop;
    });
    EXPECT_LE(askedAfterTheStop.load(), 2 * 3) << "went on reading after it was told to stop";
    EXPECT_LT(askedInAll.load(), pieces) << "read through though told to stop";
}

INSTANTIATE_TEST_SUITE_P(Files, Stopping,
                         ::testing::Values(StopCase{"rows", false}, StopCase{"run_lengths", true}),
                         [](const auto& row) { return std::string(row.param.label); });

} // namespace
