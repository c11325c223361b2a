// Bitmaps the preview fuzz target (fuzz/fuzz_picture.cpp) found faults with,
// and the cases around them, kept as plain tests of the preview loader with
// Qt's decoder.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "controls/image_picture.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

// A bitmap with a 40-byte header, `colours` palette entries (ClrUsed set to
// that number) and the given pixel bytes.
std::string PalettedBitmap(int width, int height, int bitsPerPixel, int compression, int colours,
                           const std::string& pixels)
{
    std::string bytes(14 + 40 + 4 * colours, '\0');
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size() + pixels.size()));
    put32(10, static_cast<std::uint32_t>(bytes.size()));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put32(26, 1u | static_cast<std::uint32_t>(bitsPerPixel) << 16);
    put32(30, static_cast<std::uint32_t>(compression));
    put32(34, static_cast<std::uint32_t>(pixels.size()));
    put32(46, static_cast<std::uint32_t>(colours));
    for (int i = 0; i < colours; ++i) put32(54 + 4 * static_cast<std::size_t>(i), 0x00FF0000u >> (8 * (i % 3)));
    return bytes + pixels;
}

std::string FoundFile(const std::string& name)
{
    std::ifstream in(std::string(WALLTURN_FUZZ_FINDINGS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct IndexedCase {
    const char* name;
    std::string bytes;
    // The colours (0xRRGGBB) of the rows, top row first; empty: not known.
    std::vector<std::vector<std::uint32_t>> rows;
};

void PrintTo(const IndexedCase& c, std::ostream* os) { *os << c.name; }

class IndexedPictures : public ::testing::TestWithParam<IndexedCase> {
protected:
    std::string WriteInput() const { return tmp.Write("input.bmp", GetParam().bytes).string(); }

    wallturn::test::TempDir tmp;
    wallturn::ui::QtPictureDecoder decoder;
    wallturn::controls::TPicture picture{decoder, "/"};
};

// fuzz_picture: Qt's reader kept the palette as short as the file gives it
// while the pixels used higher indices; scaling such a picture for the
// preview read past the palette and crashed. Every index a pixel holds must
// have a colour: its own, or black when the file gives none.
TEST_P(IndexedPictures, EveryPixelIndexHasAColour)
{
    ASSERT_FALSE(GetParam().bytes.empty()) << "fixture missing";
    const std::string path = WriteInput();
    picture.LoadFromFile(path);
    const QImage* image = wallturn::ui::QtImageOf(picture.Graphic());
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            EXPECT_EQ(qAlpha(image->pixel(x, y)), 255) << "at " << x << "," << y;
            if (!GetParam().rows.empty()) {
                EXPECT_EQ(image->pixel(x, y) & 0xFFFFFFu, GetParam().rows.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x)))
                    << "at " << x << "," << y;
            }
        }

    picture.TargetSize = [] { return wallturn::controls::PictureSize{97, 61}; };
    picture.LoadFromFile(path);
    EXPECT_EQ(picture.Width(), 97);
    EXPECT_EQ(picture.Height(), 61);
}

constexpr std::uint32_t Red = 0xFF0000;   // index 0
constexpr std::uint32_t Green = 0x00FF00; // index 1
constexpr std::uint32_t Black = 0;        // beyond the palette

INSTANTIATE_TEST_SUITE_P(Found, IndexedPictures, ::testing::Values(
    IndexedCase{"AsFound", FoundFile("rle8_index_beyond_palette.bmp"), {}},
    // Bottom row: 4 x index 200; top row: 4 x index 1.
    IndexedCase{"Rle8", PalettedBitmap(4, 2, 8, 1, 2, std::string("\x04\xc8\x00\x00\x04\x01\x00\x01", 8)),
                {{Green, Green, Green, Green}, {Black, Black, Black, Black}}},
    IndexedCase{"Uncompressed8", PalettedBitmap(4, 2, 8, 0, 2, std::string("\x00\x01\xc8\xff\x00\x01\xc8\xff", 8)),
                {{Red, Green, Black, Black}, {Red, Green, Black, Black}}},
    IndexedCase{"Uncompressed4", PalettedBitmap(4, 2, 4, 0, 2, std::string("\x01\xff\x00\x00\x01\xff\x00\x00", 8)),
                {{Red, Green, Black, Black}, {Red, Green, Black, Black}}},
    IndexedCase{"Uncompressed1", PalettedBitmap(8, 2, 1, 0, 1, std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8)),
                {std::vector<std::uint32_t>(8, Black), std::vector<std::uint32_t>(8, Black)}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
