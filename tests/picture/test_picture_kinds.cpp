// JPEG, PNG and WebP beside bitmaps: each file of the corpus (written by
// several writers, tests/picture/make_kinds_corpus.py) against what Pillow
// and ImageMagick decode of it, shrunk output against an area average of the
// full decode, files cut short, bombs, broken files, and which kinds a
// caller's set lets through by name and by content. On both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "picture/limits.h"
#include "picture/picture.h"
#include "support/bitmap_files.h"
#include "support/memory_file.h"
#include "support/temp_dir.h"

namespace {

using namespace wallturn::picture;
using wallturn::test::MemoryFile;

const std::filesystem::path Corpus = WALLTURN_KINDS_CORPUS;
// Paths of either system.
constexpr const char* Delimiters = "/\\:";

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A decoded picture as 0xRRGGBB, alpha left out: what the references hold.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

Picture ReadPpm(const std::filesystem::path& path)
{
    std::istringstream in(Slurp(path));
    std::string magic;
    Picture picture;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();
    EXPECT_EQ(magic, "P6") << path;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const auto r = static_cast<std::uint32_t>(in.get());
        const auto g = static_cast<std::uint32_t>(in.get());
        const auto b = static_cast<std::uint32_t>(in.get());
        picture.rgb.push_back(r << 16 | g << 8 | b);
    }
    return picture;
}

Picture FromReading(const Reading& reading)
{
    Picture picture{reading.pixels.width, reading.pixels.height, {}};
    for (std::uint32_t p : reading.pixels.argb) picture.rgb.push_back(p & 0xFFFFFFu);
    return picture;
}

Reading ReadAt(const std::filesystem::path& path, std::optional<Size> size = std::nullopt, Kinds shown = AllKinds)
{
    return Read(path.string(), Delimiters, [size](Size own) { return std::optional(WholeAt(size ? *size : own)); }, shown);
}

Reading ReadBytes(const std::string& bytes, std::optional<Size> size = std::nullopt)
{
    MemoryFile file(bytes);
    return Read(file, [size](Size own) { return std::optional(WholeAt(size ? *size : own)); }, AllKinds);
}

// The largest difference of one channel between the two, or -1 when their
// sizes differ.
int LargestDifference(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(static_cast<int>(a.rgb[i] >> shift & 0xFF) - static_cast<int>(b.rgb[i] >> shift & 0xFF)));
    return largest;
}

struct Entry {
    std::string name;
    std::string reference;
    int tolerance = 0;
};

std::vector<Entry> Manifest()
{
    std::vector<Entry> entries;
    std::istringstream in(Slurp(Corpus / "manifest.txt"));
    Entry entry;
    while (in >> entry.name >> entry.reference >> entry.tolerance) entries.push_back(entry);
    return entries;
}

TEST(Corpus, EveryFileEqualsWhatItsReferenceDecodes)
{
    const std::vector<Entry> entries = Manifest();
    ASSERT_GE(entries.size(), 60u) << "the corpus was not made: " << Corpus;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        const Reading reading = ReadAt(Corpus / entry.name);
        ASSERT_EQ(reading.verdict, Verdict::Picture);
        const Picture decoded = FromReading(reading);
        const int pillow = LargestDifference(decoded, ReadPpm(Corpus / (entry.name + ".pillow.ppm")));
        const int magick = LargestDifference(decoded, ReadPpm(Corpus / (entry.name + ".magick.ppm")));
        EXPECT_GE(entry.reference == "pillow" ? pillow : magick, 0) << "sizes differ";
        EXPECT_LE(entry.reference == "pillow" ? pillow : magick, entry.tolerance);
        // Where the two references part, for the record.
        if (pillow != 0 || magick != 0) std::cout << entry.name << ": Pillow " << pillow << ", ImageMagick " << magick << "\n";
        // Read through without pixels, as before a desktop change: the same verdict.
        EXPECT_EQ(Read((Corpus / entry.name).string(), Delimiters, nullptr, AllKinds).verdict, Verdict::Picture);
    }
}

// The area average of `full` at `to`, in floating point.
Picture AreaAverage(const Picture& full, Size to)
{
    Picture out{to.width, to.height, {}};
    const double sx = static_cast<double>(full.width) / to.width;
    const double sy = static_cast<double>(full.height) / to.height;
    for (int oy = 0; oy < to.height; ++oy) {
        for (int ox = 0; ox < to.width; ++ox) {
            double sums[3] = {};
            double total = 0;
            for (int y = static_cast<int>(oy * sy); y < std::min(full.height, static_cast<int>(std::ceil((oy + 1) * sy))); ++y) {
                const double wy = std::min<double>(y + 1, (oy + 1) * sy) - std::max<double>(y, oy * sy);
                for (int x = static_cast<int>(ox * sx); x < std::min(full.width, static_cast<int>(std::ceil((ox + 1) * sx))); ++x) {
                    const double w = wy * (std::min<double>(x + 1, (ox + 1) * sx) - std::max<double>(x, ox * sx));
                    for (int c = 0; c < 3; ++c) sums[c] += w * (full.At(x, y) >> (8 * c) & 0xFF);
                    total += w;
                }
            }
            std::uint32_t p = 0;
            for (int c = 0; c < 3; ++c) p |= static_cast<std::uint32_t>(std::lround(sums[c] / total)) << (8 * c);
            out.rgb.push_back(p);
        }
    }
    return out;
}

// How far a shrunk picture is from the area average of the full decode:
// the largest difference of a channel and the mean one.
struct Distance {
    int largest = -1;
    double mean = 0;
};

Distance DistanceBetween(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return {};
    Distance distance{0, 0};
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(static_cast<int>(a.rgb[i] >> shift & 0xFF) - static_cast<int>(b.rgb[i] >> shift & 0xFF));
            distance.largest = std::max(distance.largest, d);
            distance.mean += d;
        }
    }
    distance.mean /= 3.0 * static_cast<double>(a.rgb.size());
    return distance;
}

struct ShrinkCase {
    const char* file;
    int largest;  // per channel
    double mean;
};

class Shrinking : public ::testing::TestWithParam<ShrinkCase> {};

// Shrunk as the rows come, or while decoding (a JPEG at M/8, an opaque WebP
// by libwebp): what shrinking the full decode by area gives.
TEST_P(Shrinking, EqualsAnAreaAverageOfTheFullDecode)
{
    const std::filesystem::path file = Corpus / GetParam().file;
    const Reading full = ReadAt(file);
    ASSERT_EQ(full.verdict, Verdict::Picture);
    const Picture whole = FromReading(full);
    const Size own = full.size;
    for (const Size to : {Size{own.width / 8, own.height / 8}, Size{own.width / 3, own.height / 5},
                          Size{own.width * 2 / 3, own.height * 2 / 3}, Size{own.width - 1, own.height / 2}, Size{1, 1}}) {
        SCOPED_TRACE(std::to_string(to.width) + " x " + std::to_string(to.height));
        const Reading shrunk = ReadAt(file, to);
        ASSERT_EQ(shrunk.verdict, Verdict::Picture);
        const Distance distance = DistanceBetween(FromReading(shrunk), AreaAverage(whole, to));
        EXPECT_GE(distance.largest, 0) << "sizes differ";
        EXPECT_LE(distance.largest, GetParam().largest);
        EXPECT_LE(distance.mean, GetParam().mean);
        std::cout << GetParam().file << " at " << to.width << " x " << to.height << ": largest " << distance.largest
                  << ", mean " << distance.mean << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Shrinking, ::testing::Values(
    // Rows as they come, averaged by the reader: within rounding.
    ShrinkCase{"magick_rgb8.png", 1, 0.5},
    ShrinkCase{"magick_rgba16_interlaced.png", 1, 0.5},
    ShrinkCase{"cwebp_large_lossless.webp", 1, 0.5},
    ShrinkCase{"cwebp_lossy_alpha.webp", 1, 0.5},     // alpha: not shrunk by libwebp
    ShrinkCase{"pillow_animation.webp", 1, 0.5},
    // Shrunk while decoded, a photo: libjpeg's smaller transforms are no
    // exact area average of the full one (a block's average where an output
    // pixel covers part of it, its lower frequencies at 2/8 to 7/8), nor is
    // libwebp's scaling, done in its own colours. A shift by a pixel or a
    // picture turned wrong is far beyond these.
    ShrinkCase{"cjpeg_photo.jpg", 8, 1.5},
    ShrinkCase{"cjpeg_photo_progressive.jpg", 8, 1.5},
    ShrinkCase{"cjpeg_photo_odd.jpg", 8, 1.5}, // widened back where blocks are cut
    ShrinkCase{"pillow_photo_orientation_6.jpg", 8, 1.5},
    ShrinkCase{"cwebp_photo.webp", 8, 1.0}),
    [](const auto& row) {
        std::string name = row.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Only a part kept (the root window's screen), at the picture's own size
// or shrunk, turned upright or not: that part of the whole.
TEST(KeptPart, EqualsThatPartOfTheWhole)
{
    for (const char* name : {"pillow_orientation_5.jpg", "pillow_orientation_6.jpg", "pillow_orientation_7.jpg",
                             "pillow_orientation_8.jpg", "cjpeg_420.jpg", "pillow_orientation_3.png",
                             "magick_rgba8_interlaced.png", "cwebp_lossy.webp", "cwebp_lossy_alpha.webp",
                             "cwebp_lossless.webp", "webpmux_orientation_6.webp", "pillow_animation.webp"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = Corpus / name;
        const Size own = ReadAt(file).size;
        for (const Size size : {own, Size{30, 20}}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            const Reading whole = ReadAt(file, size);
            ASSERT_EQ(whole.verdict, Verdict::Picture);
            const Rect part{3, 2, size.width - 9, size.height - 4};
            const Reading kept = Read(file.string(), Delimiters, [&](Size) { return std::optional(Request{size, part}); }, AllKinds);
            ASSERT_EQ(kept.pixels.width, part.width);
            ASSERT_EQ(kept.pixels.height, part.height);
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x)
                    ASSERT_EQ(kept.pixels.argb[static_cast<std::size_t>(y * part.width + x)],
                              whole.pixels.argb[static_cast<std::size_t>((y + part.y) * size.width + x + part.x)])
                        << x << ", " << y;
        }
    }
}

// ---- files cut short --------------------------------------------------------

struct CutCase {
    const char* file;
    double kept;       // of the file's bytes
    double sameAbove;  // the rows above this share of the height are as in the whole file
    double blackBelow; // the rows below this share are black
};

class CutShort : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutShort, ShowsItsRowsUpToTheCutAndBlackBelow)
{
    const CutCase& c = GetParam();
    const std::string bytes = Slurp(Corpus / c.file);
    const Reading whole = ReadBytes(bytes);
    const std::string kept = bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * c.kept));
    const Reading cut = ReadBytes(kept);
    ASSERT_EQ(cut.verdict, Verdict::Picture);
    ASSERT_EQ(cut.size, whole.size);
    const Picture before = FromReading(whole);
    const Picture after = FromReading(cut);
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (y < c.sameAbove * after.height) {
                ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << ", " << y;
            }
            if (y >= c.blackBelow * after.height) {
                ASSERT_EQ(after.At(x, y), 0u) << x << ", " << y;
            }
        }
    }
    // Read through for the verdict alike.
    MemoryFile file(kept);
    EXPECT_EQ(Read(file, nullptr, AllKinds).verdict, Verdict::Picture);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CutShort, ::testing::Values(
    CutCase{"cjpeg_large.jpg", 0.5, 0.3, 0.7},
    CutCase{"cjpeg_arithmetic.jpg", 0.6, 0.3, 0.8},
    CutCase{"magick_422.jpg", 0.5, 0.2, 0.8},
    CutCase{"magick_rgb8.png", 0.5, 0.3, 0.7},
    CutCase{"magick_grey16.png", 0.5, 0.3, 0.7},
    CutCase{"cwebp_large.webp", 0.5, 0.3, 0.7},
    CutCase{"cwebp_large_lossless.webp", 0.5, 0.2, 0.8}),
    [](const auto& row) {
        std::string name = row.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// A progressive JPEG cut in its first scan (every component's first
// coefficient): the rows that scan did not reach are black.
TEST(CutShort, ProgressiveJpegCutInItsFirstScanIsBlackWhereThatScanEnded)
{
    const std::string bytes = Slurp(Corpus / "cjpeg_large_progressive.jpg");
    const std::size_t first = bytes.find("\xFF\xDA");
    const std::size_t second = bytes.find("\xFF\xDA", first + 2);
    ASSERT_NE(second, std::string::npos);
    const Reading cut = ReadBytes(bytes.substr(0, (first + second) / 2));
    ASSERT_EQ(cut.verdict, Verdict::Picture);
    const Picture after = FromReading(cut);
    int firstBlack = after.height;
    for (int y = after.height - 1; y >= 0 && after.At(0, y) == 0 && after.At(after.width - 1, y) == 0; --y) firstBlack = y;
    EXPECT_GT(firstBlack, after.height / 5);
    EXPECT_LT(firstBlack, after.height * 4 / 5);
    for (int x = 0; x < after.width; ++x) EXPECT_NE(after.At(x, 0), 0u) << x;
}

// A progressive JPEG cut in a later scan shows all of its rows, less sharp.
TEST(CutShort, ProgressiveJpegCutAfterItsFirstScansShowsEveryRow)
{
    const std::string bytes = Slurp(Corpus / "cjpeg_large_progressive.jpg");
    const Reading cut = ReadBytes(bytes.substr(0, bytes.size() * 7 / 10));
    ASSERT_EQ(cut.verdict, Verdict::Picture);
    const Picture after = FromReading(cut);
    const Picture before = FromReading(ReadBytes(bytes));
    EXPECT_LE(LargestDifference(AreaAverage(after, {after.width / 16, after.height / 16}),
                                AreaAverage(before, {before.width / 16, before.height / 16})),
              8);
}

// ---- bombs and broken files ------------------------------------------------

struct BadCase {
    const char* label;
    std::function<std::string()> bytes; // made when the test runs, from the corpus
    Verdict verdict;
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, AreJudgedWithoutCrashingOrHanging)
{
    const std::string bytes = GetParam().bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ReadBytes(bytes, Size{267, 200}).verdict, GetParam().verdict);
    MemoryFile file(bytes);
    EXPECT_EQ(Read(file, nullptr, AllKinds).verdict, GetParam().verdict);
}

std::function<std::string()> File(const char* name, std::size_t length = std::string::npos)
{
    return [name, length] { return Slurp(Corpus / name).substr(0, length); };
}

std::function<std::string()> Bytes(std::string bytes)
{
    return [bytes] { return bytes; };
}

// The file with `with` written at `offset` after the `occurrence`th
// `marker`, or nothing when it has no such marker.
std::function<std::string()> Patched(const char* name, std::string marker, std::size_t offset, std::string with,
                                     int occurrence = 1)
{
    return [=] {
        std::string bytes = Slurp(Corpus / name);
        std::size_t at = 0;
        for (int i = 0; i < occurrence && at != std::string::npos; ++i) at = bytes.find(marker, i == 0 ? 0 : at + 1);
        if (at == std::string::npos || at + offset + with.size() > bytes.size()) return std::string();
        return bytes.replace(at + offset, with.size(), with);
    };
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadFiles, ::testing::Values(
    // More coefficients than the budget: refused from its header.
    BadCase{"progressive_jpeg_10000_square", File("bombs/progressive_10000.jpg"), Verdict::NotAPicture},
    // Baseline: nothing is kept whole, so it is shown, black below its data.
    BadCase{"baseline_jpeg_10000_square", File("bombs/baseline_10000.jpg"), Verdict::Picture},
    BadCase{"png_of_zeros_20000_square", File("bombs/zeros_20000.png"), Verdict::NotAPicture},
    BadCase{"webp_16383_square", File("bombs/lossless_16383.webp"), Verdict::NotAPicture},
    BadCase{"jpeg_signature_only", Bytes(std::string("\xFF\xD8\xFF", 3)), Verdict::TooShort},
    BadCase{"jpeg_cut_in_its_headers", File("cjpeg_420.jpg", 100), Verdict::TooShort},
    BadCase{"png_cut_in_its_header", File("magick_rgb8.png", 20), Verdict::TooShort},
    BadCase{"webp_cut_in_its_header", File("cwebp_lossy.webp", 16), Verdict::TooShort},
    BadCase{"webp_container_only", Bytes(std::string("RIFF\0\x10\0\0WEBP", 12)), Verdict::TooShort},
    // A scan of a component the frame lacks; a progressive scan whose
    // spectral range runs backwards: libjpeg's errors, in the headers and
    // in the middle of the data.
    BadCase{"jpeg_scan_of_no_component", Patched("cjpeg_420.jpg", "\xFF\xDA", 5, "\x09"), Verdict::NotAPicture},
    BadCase{"jpeg_later_scan_backwards", Patched("cjpeg_large_progressive.jpg", "\xFF\xDA", 7, "\x3F\x01", 2),
            Verdict::NotAPicture},
    BadCase{"jpeg_width_zero", Patched("cjpeg_420.jpg", "\xFF\xC0", 7, std::string("\0\0", 2)), Verdict::NotAPicture},
    BadCase{"png_header_crc_wrong", Patched("magick_rgb8.png", "IHDR", 17, "\xFF"), Verdict::NotAPicture},
    BadCase{"png_pixels_corrupt", Patched("magick_rgb8.png", "IDAT", 4, std::string(64, '\x55')), Verdict::NotAPicture},
    BadCase{"webp_bitstream_corrupt", Patched("cwebp_lossless.webp", "VP8L", 13, std::string(64, '\xAA')),
            Verdict::NotAPicture}),
    [](const auto& row) { return std::string(row.param.label); });

// ---- which kinds are read -------------------------------------------------

struct KindCase {
    const char* label;
    const char* content; // a corpus file, or "bitmap"
    const char* name;
    Kinds shown;
    Verdict verdict;          // of the file by its name
    Verdict verdictOfContent; // of its content alone, as an opened file is read
};

class Shown : public ::testing::TestWithParam<KindCase> {};

TEST_P(Shown, KindsAreReadWhenBothTheNameAndTheContentAreOfOneShown)
{
    const KindCase& c = GetParam();
    wallturn::test::TempDir dir;
    const std::string bytes = std::string(c.content) == "bitmap" ? wallturn::test::MakeBitmap() : Slurp(Corpus / c.content);
    const std::string path = dir.Write(c.name, bytes).string();
    EXPECT_EQ(Read(path, Delimiters, nullptr, c.shown).verdict, c.verdict);
    // An opened file's content is judged alike, whatever its name.
    MemoryFile file(bytes);
    EXPECT_EQ(Read(file, nullptr, c.shown).verdict, c.verdictOfContent);
}

constexpr Verdict Yes = Verdict::Picture;
constexpr Verdict No = Verdict::NotAPicture;
constexpr Verdict Unknown = Verdict::UnknownExtension;

INSTANTIATE_TEST_SUITE_P(Kinds, Shown, ::testing::Values(
    // As before: bitmaps only, by name and by content.
    KindCase{"jpeg_named_bmp_bitmaps_only", "cjpeg_420.jpg", "photo.bmp", BitmapsOnly, No, No},
    KindCase{"bitmap_bitmaps_only", "bitmap", "sea.bmp", BitmapsOnly, Yes, Yes},
    KindCase{"jpeg_named_jpg_bitmaps_and_png", "cjpeg_420.jpg", "photo.jpg", Kind::Bitmap | Kind::Png, Unknown, No},
    // The content chooses the decoder, among the kinds shown.
    KindCase{"jpeg_named_bmp_with_jpeg", "cjpeg_420.jpg", "photo.bmp", Kind::Bitmap | Kind::Jpeg, Yes, Yes},
    KindCase{"bitmap_named_jpeg", "bitmap", "sea.JPEG", Kind::Bitmap | Kind::Jpeg, Yes, Yes},
    KindCase{"png_named_jpg_jpeg_only", "magick_rgb8.png", "photo.jpg", Kind::Jpeg, No, No},
    KindCase{"bitmap_named_bmp_jpeg_only", "bitmap", "sea.bmp", Kind::Jpeg, Unknown, No},
    KindCase{"webp_all_kinds", "cwebp_lossy.webp", "leaf.webp", AllKinds, Yes, Yes},
    KindCase{"png_named_jfif", "magick_rgb8.png", "leaf.jfif", AllKinds, Yes, Yes},
    KindCase{"no_extension", "magick_rgb8.png", "leaf", AllKinds, Unknown, Yes}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Shown, ExtensionsNameTheirKinds)
{
    EXPECT_EQ(KindOfExtension("bmp"), Kind::Bitmap);
    for (const char* jpeg : {"jpg", "jpeg", "jpe", "jfif"}) EXPECT_EQ(KindOfExtension(jpeg), Kind::Jpeg) << jpeg;
    EXPECT_EQ(KindOfExtension("png"), Kind::Png);
    EXPECT_EQ(KindOfExtension("webp"), Kind::WebP);
    for (const char* other : {"", "gif", "tif", "dib", "jp", "JPG"}) EXPECT_EQ(KindOfExtension(other), std::nullopt) << other;
}

} // namespace
