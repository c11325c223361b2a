// Where each placement puts a picture: the part of it used, its scaled
// size and where it lands, on one monitor and on several.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/common/wallpaper_layout.h"

namespace wallturn::platform {

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << "scaled " << layout.scaledWidth << "x" << layout.scaledHeight << ", part " << layout.part.x << ","
         << layout.part.y << " " << layout.part.width << "x" << layout.part.height << " at " << layout.x << ","
         << layout.y << (layout.repeated ? ", repeated" : "");
}

namespace {

struct LayoutCase {
    const char* label;
    int width;
    int height;
    Box target;
    Placement placement;
    Layout expected;
};

void PrintTo(const LayoutCase& row, std::ostream* out) { *out << row.label; }

class OnOneTarget : public testing::TestWithParam<LayoutCase> {};

TEST_P(OnOneTarget, PlacesThePicture)
{
    const LayoutCase& c = GetParam();
    EXPECT_EQ(LayOutOn(c.width, c.height, c.target, c.placement), c.expected);
}

constexpr Box Monitor{1280, 0, 1280, 800};

INSTANTIATE_TEST_SUITE_P(Placements, OnOneTarget, testing::Values(
    // Centred: its own size, its middle at the target's middle, cut evenly
    // where it is larger (one pixel more: the last one goes).
    LayoutCase{"CentredSmaller", 400, 200, Monitor, Placement::Centred, {400, 200, {0, 0, 400, 200}, 1280 + 440, 300, false}},
    LayoutCase{"CentredLarger", 1600, 1000, Monitor, Placement::Centred, {1600, 1000, {160, 100, 1280, 800}, 1280, 0, false}},
    LayoutCase{"CentredOneWider", 1281, 801, Monitor, Placement::Centred, {1281, 801, {0, 0, 1280, 800}, 1280, 0, false}},
    LayoutCase{"CentredOddBoth", 1283, 3, Monitor, Placement::Centred, {1283, 3, {1, 0, 1280, 3}, 1280, 398, false}},
    LayoutCase{"CentredOnePixel", 1, 1, Monitor, Placement::Centred, {1, 1, {0, 0, 1, 1}, 1280 + 639, 399, false}},
    // Fit: the whole picture, proportions kept, bars on the short side only.
    LayoutCase{"FitWide", 400, 200, Monitor, Placement::Fit, {1280, 640, {0, 0, 1280, 640}, 1280, 80, false}},
    LayoutCase{"FitTall", 300, 600, Monitor, Placement::Fit, {400, 800, {0, 0, 400, 800}, 1280 + 440, 0, false}},
    LayoutCase{"FitSameProportions", 640, 400, Monitor, Placement::Fit, {1280, 800, {0, 0, 1280, 800}, 1280, 0, false}},
    LayoutCase{"FitLargerOdd", 4001, 3001, Monitor, Placement::Fit, {1067, 800, {0, 0, 1067, 800}, 1280 + 106, 0, false}},
    LayoutCase{"FitOnePixel", 1, 1, Monitor, Placement::Fit, {800, 800, {0, 0, 800, 800}, 1280 + 240, 0, false}},
    LayoutCase{"FitThinLine", 5000, 1, Monitor, Placement::Fit, {1280, 1, {0, 0, 1280, 1}, 1280, 399, false}},
    // Fill: covers the target, proportions kept, the overflow cut evenly.
    LayoutCase{"FillWide", 400, 200, Monitor, Placement::Fill, {1600, 800, {160, 0, 1280, 800}, 1280, 0, false}},
    LayoutCase{"FillTall", 300, 600, Monitor, Placement::Fill, {1280, 2560, {0, 880, 1280, 800}, 1280, 0, false}},
    LayoutCase{"FillLarger", 6000, 4000, Box{0, 0, 1920, 1080}, Placement::Fill, {1920, 1280, {0, 100, 1920, 1080}, 0, 0, false}},
    LayoutCase{"FillOddOverflow", 1601, 800, Monitor, Placement::Fill, {1601, 800, {160, 0, 1280, 800}, 1280, 0, false}},
    LayoutCase{"FillOnePixel", 1, 1, Monitor, Placement::Fill, {1280, 1280, {0, 240, 1280, 800}, 1280, 0, false}},
    LayoutCase{"FillThinColumn", 1, 4000, Monitor, Placement::Fill, {1280, 5120000, {0, 2559600, 1280, 800}, 1280, 0, false}},
    // Stretched: corners to corners.
    LayoutCase{"Stretched", 400, 200, Monitor, Placement::Stretched, {1280, 800, {0, 0, 1280, 800}, 1280, 0, false}},
    LayoutCase{"StretchedOnePixel", 1, 1, Monitor, Placement::Stretched, {1280, 800, {0, 0, 1280, 800}, 1280, 0, false}},
    // Tiled: from the target's upper-left corner, at most the target's size
    // of it held.
    LayoutCase{"TiledSmaller", 37, 23, Box{0, 0, 320, 240}, Placement::Tiled, {37, 23, {0, 0, 37, 23}, 0, 0, true}},
    LayoutCase{"TiledLarger", 403, 251, Box{0, 0, 320, 240}, Placement::Tiled, {403, 251, {0, 0, 320, 240}, 0, 0, true}}),
    [](const testing::TestParamInfo<LayoutCase>& row) { return std::string(row.param.label); });

constexpr Box Screen{0, 0, 2560, 800};
const std::vector<Box> SideBySide{{0, 0, 1280, 800}, {1280, 0, 1280, 800}};

// Per monitor: each gets the picture placed on its own rectangle.
TEST(OnSeveralMonitors, EachMonitorGetsItsOwnPlacement)
{
    for (const Placement placement : {Placement::Centred, Placement::Fit, Placement::Fill, Placement::Stretched}) {
        const std::vector<Layout> layouts = LayOut(400, 200, Screen, SideBySide, placement);
        ASSERT_EQ(layouts.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(layouts[i], LayOutOn(400, 200, SideBySide[i], placement));
    }
}

// Tiled: once across the whole root from its upper-left corner, not per
// monitor; spanned: filled once across the monitors' bounding box, the
// picture's middle at the seam.
TEST(OnSeveralMonitors, TiledAndSpannedAreLaidOutOnce)
{
    EXPECT_EQ(LayOut(400, 200, Screen, SideBySide, Placement::Tiled),
              (std::vector<Layout>{{400, 200, {0, 0, 400, 200}, 0, 0, true}}));
    EXPECT_EQ(LayOut(400, 200, Screen, SideBySide, Placement::Span),
              (std::vector<Layout>{{2560, 1280, {0, 240, 2560, 800}, 0, 0, false}}));
    // Monitors that do not fill the root: the box around them, not the root.
    const std::vector<Box> apart{{100, 50, 800, 600}, {1500, 0, 1000, 700}};
    EXPECT_EQ(LayOut(400, 200, {0, 0, 2560, 800}, apart, Placement::Span),
              (std::vector<Layout>{{2400, 1200, {0, 250, 2400, 700}, 100, 0, false}}));
}

} // namespace
} // namespace wallturn::platform
