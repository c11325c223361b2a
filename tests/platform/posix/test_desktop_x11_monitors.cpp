// Which monitors the X11 root is drawn on, from what RandR and Xinerama
// answer (the server itself: tests/platform/test_desktop_x11_root.cpp).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/posix/desktop/x11_outputs.h"

namespace wallturn::platform {

void PrintTo(const Box& box, std::ostream* out) { *out << box.x << "," << box.y << " " << box.width << "x" << box.height; }

namespace {

struct MonitorCase {
    const char* label;
    std::vector<Box> randr;
    std::vector<Box> xinerama;
    std::vector<Box> expected;
};

void PrintTo(const MonitorCase& row, std::ostream* out) { *out << row.label; }

class ChoosingMonitors : public testing::TestWithParam<MonitorCase> {};

TEST_P(ChoosingMonitors, OnARootOf2560By800)
{
    const MonitorCase& c = GetParam();
    EXPECT_EQ(desktop::ChooseMonitors(2560, 800, c.randr, c.xinerama), c.expected);
}

const Box Left{0, 0, 1280, 800};
const Box Right{1280, 0, 1280, 800};
const Box Whole{0, 0, 2560, 800};

INSTANTIATE_TEST_SUITE_P(Answers, ChoosingMonitors, testing::Values(
    MonitorCase{"Neither", {}, {}, {Whole}},
    MonitorCase{"RandrAlone", {Left, Right}, {}, {Left, Right}},
    MonitorCase{"XineramaAlone", {}, {Left, Right}, {Left, Right}},
    MonitorCase{"BothAgree", {Right, Left}, {Left, Right}, {Right, Left}},
    // Xephyr with two screens under Xinerama: RandR tells of the first only.
    MonitorCase{"OnlyXineramaCoversTheRoot", {Left}, {Left, Right}, {Left, Right}},
    MonitorCase{"OnlyRandrCoversTheRoot", {Left, Right}, {Left}, {Left, Right}},
    MonitorCase{"NeitherCoversTheRoot", {Right}, {Left}, {Right}},
    // Cut to the root; empty ones and a mirror's second copy left out.
    MonitorCase{"CutToTheRoot", {{-100, -10, 1380, 810}, {2000, 0, 1280, 800}}, {},
                {Left, {2000, 0, 560, 800}}},
    MonitorCase{"EmptyAndRepeated", {Left, {5, 5, 0, 10}, Left, {3000, 0, 100, 100}, Right}, {}, {Left, Right}},
    MonitorCase{"NothingWithinTheRoot", {{3000, 0, 100, 100}}, {{0, 0, 0, 0}}, {Whole}}),
    [](const testing::TestParamInfo<MonitorCase>& row) { return std::string(row.param.label); });

} // namespace
} // namespace wallturn::platform
