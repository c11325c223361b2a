// Reading the program's XPM pictures, and the pictures the program carries.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/win32/resource_pictures.h"
#include "ui/win32/xpm_picture.h"
#include "xpm_readings.h"

namespace {

using wallturn::ui::ReadXpm;
using wallturn::ui::XpmPicture;
using wallturn::ui::ResourcePicture;

// Checks that XPM text turns into rows of 32-bit pixels with the alpha in the top byte, and that
// malformed text gives no picture. Other tests take such pictures further: found by name among the
// program's resources, resized, and made into a Windows icon whose colour bitmap is measured. Two
// suites hold ReadXpm and ResourcePicture against ToolReading tables, both through
// ExpectSameReading.
TEST(XpmPicture, ReadsColoursAndTransparency)
{
    // The header gives width 3, height 2, two colours and one character per pixel, so two colour
    // lines and two rows follow. The space is a pixel key like any other, here the one for None,
    // so "# #" reads as opaque, 0, opaque.
    const std::array<const char*, 5> lines{"3 2 2 1", "  c None", "# c #1EAA28", "# #", " # "};
    const auto picture = ReadXpm(lines);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xFF1EAA28, 0, 0xFF1EAA28, 0, 0xFF1EAA28, 0}));
}

TEST(XpmPicture, TwoCharactersPerPixel)
{
    // At two characters per pixel the row "cdab" splits into cd and ab, so blue comes out first
    // although it is declared second. Hex digits may be of either case.
    const std::array<const char*, 4> lines{"2 1 2 2", "ab c #FF0000", "cd c #0000ff", "cdab"};
    const auto picture = ReadXpm(lines);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xFF0000FF, 0xFFFF0000}));
}

struct BrokenCase {
    const char* label;
    std::vector<const char*> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class BrokenXpm : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenXpm, ReadsAsNothing)
{
    EXPECT_FALSE(ReadXpm(GetParam().lines));
}

// The label also becomes part of the test's name, so it must be unique here and hold only letters,
// digits and underscores. In "rows_missing" the header promises two rows and one follows; in
// "row_too_short" the row has one character where the width asks for two.
INSTANTIATE_TEST_SUITE_P(Texts, BrokenXpm, ::testing::Values(
    BrokenCase{"empty", {}},
    BrokenCase{"no_header", {"x"}},
    BrokenCase{"rows_missing", {"2 2 1 1", "a c #000000", "aa"}},
    BrokenCase{"row_too_short", {"2 1 1 1", "a c #000000", "a"}},
    BrokenCase{"unknown_pixel", {"1 1 1 1", "a c #000000", "b"}},
    BrokenCase{"named_colour", {"1 1 1 1", "a c red", "a"}},
    BrokenCase{"not_hex", {"1 1 1 1", "a c #00000G", "a"}},
    BrokenCase{"huge", {"100000 1 1 1", "a c #000000", "a"}},
    BrokenCase{"null_row", {"1 1 1 1", "a c #000000", nullptr}}),
    [](const auto& row) { return std::string(row.param.label); });

struct ResourceCase {
    const char* name;
    int width, height;
};

void PrintTo(const ResourceCase& c, std::ostream* os) { *os << c.name; }

class ProgramPictures : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ProgramPictures, HaveTheirDesignedSizes)
{
    const auto* picture = ResourcePicture(GetParam().name);
    // Stops the test on a null pointer, before the size is read through it.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, GetParam().width);
    EXPECT_EQ(picture->height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Resources, ProgramPictures, ::testing::Values(
    ResourceCase{"wallturn", 32, 32}, ResourceCase{"about", 124, 86}, ResourceCase{"ok", 16, 16},
    ResourceCase{"cancel", 16, 16}, ResourceCase{"exit", 16, 16}, ResourceCase{"browse", 16, 16}),
    [](const auto& row) { return std::string(row.param.name); });

// Drawn larger, each pixel takes the colour of the nearest one of the
// picture, so that edges stay sharp and no colour is made up.
TEST(ResizedPicture, TakesTheNearestPixel)
{
    constexpr std::uint32_t a = 0xFF000001, b = 0xFF000002, c = 0, d = 0xFF000004;
    const XpmPicture square{2, 2, {a, b, c, d}};
    // Doubling turns each pixel into a 2 by 2 block; the transparent c is copied like the others.
    EXPECT_EQ(wallturn::ui::Resized(square, 4, 4).pixels,
              (std::vector<std::uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
    // From two columns to three, the middle one has its centre exactly on the border between a and
    // b, and the tie goes to the right-hand pixel. Rows do the same downwards, so the middle row
    // repeats c, d, d.
    EXPECT_EQ(wallturn::ui::Resized(square, 3, 3).pixels, (std::vector<std::uint32_t>{a, b, b, c, d, d, c, d, d}));
    // Width and height scale independently: here only the columns double.
    EXPECT_EQ(wallturn::ui::Resized(square, 4, 2).pixels, (std::vector<std::uint32_t>{a, a, b, b, c, c, d, d}));
    EXPECT_EQ(wallturn::ui::Resized(square, 2, 2).pixels, square.pixels);
    EXPECT_TRUE(wallturn::ui::Resized(square, 0, 3).pixels.empty());
}

// An icon for a place of the system's size: the picture's own size where
// that is enough, else the size the system asks for.
TEST(IconForAPlace, IsThePicturesSizeOrTheLargerOneTheSystemAsksFor)
{
    const XpmPicture* picture = ResourcePicture("wallturn");
    ASSERT_NE(picture, nullptr);
    // Each pair is the size asked for and the side expected. The picture is 32 by 32, so 16 and 24
    // still give 32, while 48 and 64 are enlarged.
    const std::vector<std::pair<int, int>> sides{{16, 32}, {24, 32}, {32, 32}, {48, 48}, {64, 64}};
    for (const auto& [wanted, side] : sides) {
        HICON icon = wallturn::ui::MakeIcon(*picture, wanted);
        ASSERT_NE(icon, nullptr) << wanted;
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        BITMAP colour{};
        GetObjectA(parts.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, side) << "for " << wanted;
        EXPECT_EQ(colour.bmHeight, side) << "for " << wanted;
        // GetIconInfo creates both bitmaps for the caller, so they are deleted here in addition to
        // the icon.
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(icon);
    }
}

// The build's icon tool (tools/xpm_to_ico.py) and the program read XPM by the
// same rules: what one refuses the other refuses, and every pixel of what
// they read is the same, on the program's own pictures above all, so the
// icon file shows what the windows show.
void ExpectSameReading(const XpmPicture* program, const ToolReading& tool)
{
    // Past this check either both readers refused or both succeeded, so a null program picture can
    // return without comparing sizes.
    ASSERT_EQ(program != nullptr, tool.read) << (tool.read ? "only the tool reads it" : "only the program reads it");
    if (program == nullptr) return;
    EXPECT_EQ(program->width, tool.width);
    EXPECT_EQ(program->height, tool.height);
    EXPECT_EQ(program->pixels, tool.pixels);
}

class ReadLikeTheIconTool : public ::testing::TestWithParam<ToolReading> {};

TEST_P(ReadLikeTheIconTool, Texts)
{
    const std::optional<XpmPicture> picture = ReadXpm(GetParam().lines);
    // The pointer refers to the local optional, which outlives the call; a refused text is passed
    // on as null.
    ExpectSameReading(picture ? &*picture : nullptr, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, ReadLikeTheIconTool, ::testing::ValuesIn(ToolReadingsOfTexts),
                         [](const auto& row) { return std::string(row.param.label); });

// A fixture of its own, because each TEST_P runs for every instantiation of its fixture: sharing
// one would look up the text cases as resources.
class PicturesLikeTheIconTool : public ::testing::TestWithParam<ToolReading> {};

TEST_P(PicturesLikeTheIconTool, Resources)
{
    // The label doubles as the resource's name.
    ExpectSameReading(ResourcePicture(GetParam().label), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Program, PicturesLikeTheIconTool, ::testing::ValuesIn(ToolReadingsOfPictures),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(ProgramPictures, UnknownNameHasNone)
{
    EXPECT_EQ(ResourcePicture("nothing"), nullptr);
}

} // namespace
