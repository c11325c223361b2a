// The picture reader against an independent decoder, Qt's image reader, over
// the public bitmap corpus: every good file and every questionable one Qt
// decodes gives the same colours at full size (opaque: the reader shows no
// alpha, where Qt keeps it); shrunk, the area average of
// Qt's pixels computed here within 1 per channel; enlarged, exactly the
// nearest of Qt's pixels. Where Qt is not right, the table says why and what
// the pixels are compared with instead.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "support/shared_corpus.h"

namespace {

using wallturn::picture::Pixels;
using wallturn::picture::Read;
using wallturn::picture::Reading;
using wallturn::picture::Request;
using wallturn::picture::Size;
using wallturn::picture::Verdict;
using wallturn::picture::WholeAt;

// 0xAARRGGBB pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

std::optional<Image> QtDecode(const std::string& name)
{
    QImageReader reader(QString::fromStdString((wallturn::test::BitmapSuite() / name).string()), "bmp");
    const QImage decoded = reader.read();
    if (decoded.isNull()) return std::nullopt;
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    Image image{argb.width(), argb.height(), {}};
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        image.argb.insert(image.argb.end(), row, row + argb.width());
    }
    return image;
}

Reading OursAt(const std::string& name, std::optional<Size> size)
{
    return Read((wallturn::test::BitmapSuite() / name).string(), "/",
                [size](Size own) { return std::optional<Request>(WholeAt(size ? *size : own)); });
}

int ChannelOf(std::uint32_t argb, int channel) { return static_cast<int>(argb >> (8 * channel) & 0xFF); }

// How the reader's pixels relate to Qt's for one file.
struct Rule {
    // Bits of the file's channels, blue, green, red, alpha (0: none); set
    // where a channel is not 8 bits wide.
    std::optional<std::array<int, 4>> channelBits;
    // The file Qt decodes right and that holds the same picture: compared
    // with instead of Qt's decode of this file (Qt refuses it or is wrong),
    // or, with channelBits, for the channels wider than 8 bits, which Qt
    // gets wrong.
    const char* twin = nullptr;
    // Run lengths leave this many pixels unreached: the reader shows them
    // black; Qt leaves its image's memory there as it found it.
    int unreachedPixels = 0;
    const char* why = "";
};

constexpr const char* Opaque24 = "g/rgb24.bmp";
constexpr const char* Alpha32 = "q/rgba32-1.bmp";

// Every good and questionable file where the reader differs from Qt's
// decode; all others must match it pixel for pixel.
const std::map<std::string, Rule>& Differences()
{
    static const std::map<std::string, Rule> rules = {
        // A channel narrower than 8 bits is widened to the full range (31 of
        // 31 is 255), as the format means it; Qt shifts it left (248).
        {"g/rgb16.bmp", {{{5, 5, 5, 0}}, nullptr, false, "5-bit channels widened to 255"}},
        {"g/rgb16bfdef.bmp", {{{5, 5, 5, 0}}, nullptr, false, "5-bit channels widened to 255"}},
        {"g/rgb16-565.bmp", {{{5, 6, 5, 0}}, nullptr, false, "5- and 6-bit channels widened"}},
        {"g/rgb16-565pal.bmp", {{{5, 6, 5, 0}}, nullptr, false, "5- and 6-bit channels widened"}},
        {"q/rgb16faketrns.bmp", {{{5, 5, 5, 0}}, nullptr, false, "5-bit channels widened"}},
        {"q/rgb16-231.bmp", {{{1, 3, 2, 0}}, nullptr, false, "1- to 3-bit channels widened"}},
        {"q/rgba16-4444.bmp", {{{4, 4, 4, 4}}, nullptr, false, "4-bit channels widened"}},
        {"q/rgba16-5551.bmp", {{{5, 5, 5, 1}}, nullptr, false, "5-bit channels widened"}},
        // Qt gives a channel wider than 8 bits as 0 or its low bits; the
        // reader takes its top bits, which the twin shows at 8 bits.
        {"q/rgb16-3103.bmp", {{{3, 10, 3, 0}}, Opaque24, false, "10-bit green: Qt wrong"}},
        {"q/rgb32-111110.bmp", {{{10, 11, 11, 0}}, Opaque24, false, "10- and 11-bit channels: Qt wrong"}},
        {"q/rgb32-7187.bmp", {{{7, 18, 7, 0}}, Opaque24, false, "18-bit green: Qt wrong, 7-bit widened"}},
        {"q/rgba16-1924.bmp", {{{2, 9, 1, 4}}, Alpha32, false, "9-bit green: Qt wrong, others widened"}},
        {"q/rgba32-1010102.bmp", {{{10, 10, 10, 2}}, Alpha32, false, "10-bit channels: Qt wrong"}},
        {"q/rgba32-61754.bmp", {{{5, 17, 6, 4}}, Alpha32, false, "17-bit green: Qt wrong, others widened"}},
        {"q/rgba32-81284.bmp", {{{8, 12, 8, 4}}, Alpha32, false, "12-bit green: Qt wrong"}},
        // Qt reads the pixels of an OS/2 file with a short colour table from
        // where a full table would end, not where the file says.
        {"q/pal8os2sp.bmp", {std::nullopt, "g/pal8os2.bmp", false, "Qt misplaces the pixels"}},
        // Qt refuses these; the twin holds the same picture in a form it reads.
        {"q/pal8os2v2-16.bmp", {std::nullopt, "g/pal8.bmp", false, "16-byte OS/2 2.x header: Qt refuses"}},
        {"q/pal8oversizepal.bmp", {std::nullopt, "g/pal8.bmp", false, "300 colours declared: Qt refuses"}},
        {"q/rgb32h52.bmp", {std::nullopt, "g/rgb32bf.bmp", false, "52-byte header: Qt refuses"}},
        {"q/rgba32h56.bmp", {std::nullopt, Alpha32, false, "56-byte header: Qt refuses"}},
        {"q/rgba32abf.bmp", {std::nullopt, Alpha32, false, "alpha bit fields: Qt refuses"}},
        // The pixels no run reaches (skipped by deltas, or after the data
        // ends): black here; Qt does not write them at all, so they show
        // whatever its memory held (index 0 in a fresh process).
        {"q/pal4rlecut.bmp", {std::nullopt, nullptr, 1946, "unreached pixels black, Qt's undefined"}},
        {"q/pal4rletrns.bmp", {std::nullopt, nullptr, 416, "unreached pixels black, Qt's undefined"}},
        {"q/pal8rlecut.bmp", {std::nullopt, nullptr, 1745, "unreached pixels black, Qt's undefined"}},
        {"q/pal8rletrns.bmp", {std::nullopt, nullptr, 416, "unreached pixels black, Qt's undefined"}},
    };
    return rules;
}

// Questionable files that neither the reader nor Qt shows, and those only
// the reader shows with nothing Qt reads to compare them with.
const std::map<std::string, const char*>& Unmatched()
{
    static const std::map<std::string, const char*> files = {
        {"q/pal1huffmsb.bmp", "Huffman coding: refused by both"},
        {"q/rgb24jpeg.bmp", "JPEG inside: refused by both"},
        {"q/rgb24png.bmp", "PNG inside: refused by both"},
        {"q/rgb24rle24.bmp", "24-bit run lengths: refused by both"},
        {"q/rgba64.bmp", "64 bits a pixel: refused by both"},
        {"q/pal2.bmp", "2 bits a pixel: Qt refuses (pixels checked on a fixture)"},
        {"q/pal2color.bmp", "2 bits a pixel: Qt refuses (pixels checked on a fixture)"},
    };
    return files;
}

// A channel of `bits` (< 8) as Qt gives it (shifted left) and as the
// reader widens it.
int WidenQtChannel(int qt, int bits) { return ((qt >> (8 - bits)) * 255 + ((1 << bits) - 1) / 2) / ((1 << bits) - 1); }

// A channel as it reads at `bits` (> 8) from the twin's 8 bits: the same.
struct Expected {
    Image image;
    int tolerance = 0;
};

std::optional<Expected> ExpectedFor(const std::string& name, const Image& ours)
{
    const auto rule = Differences().find(name);
    if (rule == Differences().end()) {
        const std::optional<Image> qt = QtDecode(name);
        if (!qt) return std::nullopt;
        return Expected{*qt, 0};
    }
    const Rule& r = rule->second;
    std::optional<Image> qt = QtDecode(name);
    const std::optional<Image> twin = r.twin ? QtDecode(r.twin) : std::nullopt;
    if (r.twin && !twin) return std::nullopt;
    if (!r.channelBits) {
        if (r.twin) return Expected{*twin, 0};
        if (!qt) return std::nullopt;
        if (r.unreachedPixels > 0) {
            // Where the two differ, the reader must show black, at no more
            // pixels than the runs leave unreached; those are black in what
            // is expected.
            int differing = 0;
            for (std::size_t i = 0; i < qt->argb.size(); ++i) {
                if ((qt->argb[i] & 0xFFFFFF) == (ours.argb[i] & 0xFFFFFF)) continue;
                EXPECT_EQ(ours.argb[i], 0xFF000000u) << name << " pixel " << i;
                qt->argb[i] = 0xFF000000u;
                ++differing;
            }
            EXPECT_GT(differing, 0) << name << ": no unreached pixel found";
            EXPECT_LE(differing, r.unreachedPixels) << name;
        }
        return Expected{*qt, 0};
    }
    if (!qt) return std::nullopt;
    Expected expected{*qt, r.twin ? 1 : 0};
    const auto& bits = *r.channelBits;
    for (std::size_t i = 0; i < expected.image.argb.size(); ++i) {
        std::uint32_t p = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int b = bits[static_cast<std::size_t>(c)];
            int value = ChannelOf(qt->argb[i], c);
            if (b > 8) value = ChannelOf(twin->argb[i], c);
            else if (b > 0 && b < 8) value = WidenQtChannel(value, b);
            p |= static_cast<std::uint32_t>(value) << (8 * c);
        }
        expected.image.argb[i] = p;
    }
    return expected;
}

// The area average of `full` at `size`, each output pixel the mean of the
// source area under it, weighted by how much of each pixel it covers.
Image AreaAverage(const Image& full, Size size)
{
    Image out{size.width, size.height, std::vector<std::uint32_t>(static_cast<std::size_t>(size.width * size.height))};
    const double sx = static_cast<double>(full.width) / size.width;
    const double sy = static_cast<double>(full.height) / size.height;
    for (int j = 0; j < size.height; ++j)
        for (int i = 0; i < size.width; ++i) {
            const double x0 = i * sx, x1 = (i + 1) * sx, y0 = j * sy, y1 = (j + 1) * sy;
            double sums[4] = {0, 0, 0, 0};
            double area = 0;
            // Rounding may put the far edge a hair past the last pixel.
            const int yEnd = std::min(static_cast<int>(std::ceil(y1)), full.height);
            const int xEnd = std::min(static_cast<int>(std::ceil(x1)), full.width);
            for (int y = static_cast<int>(std::floor(y0)); y < yEnd; ++y)
                for (int x = static_cast<int>(std::floor(x0)); x < xEnd; ++x) {
                    const double w = (std::min<double>(x + 1, x1) - std::max<double>(x, x0))
                        * (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                    for (int c = 0; c < 4; ++c) sums[c] += w * ChannelOf(full.At(x, y), c);
                    area += w;
                }
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c) p |= static_cast<std::uint32_t>(std::lround(sums[c] / area)) << (8 * c);
            out.argb[static_cast<std::size_t>(j * size.width + i)] = p;
        }
    return out;
}

// The pixel of `full` under the centre of each output pixel.
Image Nearest(const Image& full, Size size)
{
    Image out{size.width, size.height, {}};
    for (int j = 0; j < size.height; ++j)
        for (int i = 0; i < size.width; ++i)
            out.argb.push_back(full.At(static_cast<int>((i + 0.5) * full.width / size.width),
                                       static_cast<int>((j + 0.5) * full.height / size.height)));
    return out;
}

// Per channel, shrinking sides averaged, growing sides nearest: one side
// at a time, as the two are independent.
Image Scaled(const Image& full, Size size)
{
    Image across = size.width < full.width ? AreaAverage(full, {size.width, full.height}) : Nearest(full, {size.width, full.height});
    return size.height < full.height ? AreaAverage(across, size) : Nearest(across, size);
}

// Largest difference in any colour channel.
int LargestDifference(const Image& a, const Pixels& b, std::string& where)
{
    int largest = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(ChannelOf(a.At(x, y), c) - ChannelOf(b.argb[static_cast<std::size_t>(y * b.width + x)], c));
                if (d > largest) {
                    largest = d;
                    where = std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c);
                }
            }
    return largest;
}

class BitmapSuiteAgainstQt : public ::testing::TestWithParam<const char*> {};

TEST_P(BitmapSuiteAgainstQt, MatchesAtFullSizeShrunkAndEnlarged)
{
    WALLTURN_REQUIRE_BITMAP_SUITE();
    int compared = 0;
    for (const auto& path : wallturn::test::SuiteFiles(GetParam())) {
        const std::string name = std::string(GetParam()) + "/" + path.filename().string();
        SCOPED_TRACE(name);
        const Reading full = OursAt(name, std::nullopt);
        if (Unmatched().count(name)) {
            const bool readerShows = full.verdict == Verdict::Picture;
            EXPECT_EQ(readerShows, std::string(Unmatched().at(name)).find("both") == std::string::npos);
            continue;
        }
        ASSERT_EQ(full.verdict, Verdict::Picture);
        const Image ours{full.pixels.width, full.pixels.height, full.pixels.argb};
        const std::optional<Expected> expected = ExpectedFor(name, ours);
        ASSERT_TRUE(expected.has_value()) << "Qt decodes neither the file nor its twin";
        ASSERT_EQ(full.pixels.width, expected->image.width);
        ASSERT_EQ(full.pixels.height, expected->image.height);
        std::string where;
        EXPECT_LE(LargestDifference(expected->image, full.pixels, where), expected->tolerance)
            << "full size, at " << where;
        for (std::uint32_t p : full.pixels.argb) ASSERT_EQ(p >> 24, 0xFFu) << "a pixel not opaque";

        // Shrunk on both sides, by a whole and an uneven factor; enlarged;
        // shrunk on one side and enlarged on the other.
        for (const Size size : {Size{31, 16}, Size{50, 23}, Size{300, 150}, Size{40, 100}, Size{1, 1}}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            const Reading scaled = OursAt(name, size);
            ASSERT_EQ(scaled.verdict, Verdict::Picture);
            ASSERT_EQ(scaled.pixels.width, size.width);
            ASSERT_EQ(scaled.pixels.height, size.height);
            const bool shrinks = size.width < expected->image.width || size.height < expected->image.height;
            EXPECT_LE(LargestDifference(Scaled(expected->image, size), scaled.pixels, where),
                      (shrinks ? 1 : 0) + expected->tolerance)
                << "at " << where;
        }
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

INSTANTIATE_TEST_SUITE_P(Folders, BitmapSuiteAgainstQt, ::testing::Values("g", "q"),
                         [](const auto& row) { return std::string(row.param); });

// Every difference listed still is one: a rule for a file the reader
// already decodes as Qt does would hide nothing, but says something false.
TEST(BitmapSuiteDifferences, EachListedFileDiffersFromQt)
{
    WALLTURN_REQUIRE_BITMAP_SUITE();
    for (const auto& [name, rule] : Differences()) {
        SCOPED_TRACE(name + ": " + rule.why);
        const Reading ours = OursAt(name, std::nullopt);
        ASSERT_EQ(ours.verdict, Verdict::Picture);
        const std::optional<Image> qt = QtDecode(name);
        if (!qt) continue; // Qt refuses it: a difference by itself
        EXPECT_NE(qt->argb, ours.pixels.argb);
    }
}

} // namespace
