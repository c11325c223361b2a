// The preview's picture loader and image control, with the real Qt decoder
// on real files; a decoder double only where the real one cannot show a point
// (that a hostile header never reaches decoding, that a lack of memory is not
// turned into an invalid picture).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "controls/image.h"
#include "controls/image_picture.h"
#include "core/errors.h"
#include "support/bitmap_files.h"
#include "support/scripted_toolkit.h"
#include "support/shared_corpus.h"
#include "support/sparse_bitmap.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_picture_decoder.h"

namespace wallturn {
namespace {

using controls::Bounds;
using test::BitmapLayout;
using test::MakeBitmap;

const std::string NotValid = "Bitmap image is not valid";

enum class Failure { InvalidGraphic, FileOpen, StreamRead };

// Runs `load` and checks that it fails with exactly this exception class and message.
void ExpectFailure(const std::function<void()>& load, Failure kind, const std::string& message)
{
    try {
        load();
        ADD_FAILURE() << "loaded, expected: " << message;
    } catch (const core::EFOpenError& e) {
        EXPECT_EQ(kind, Failure::FileOpen) << e.Message();
        EXPECT_EQ(e.Message(), message);
    } catch (const core::EReadError& e) {
        EXPECT_EQ(kind, Failure::StreamRead) << e.Message();
        EXPECT_EQ(e.Message(), message);
    } catch (const core::EInvalidGraphic& e) {
        EXPECT_EQ(kind, Failure::InvalidGraphic) << e.Message();
        EXPECT_EQ(e.Message(), message);
    }
}

std::string SetU32(std::string bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

std::string Cut(const std::string& bytes, std::size_t length)
{
    return bytes.substr(0, length);
}

// Run-length coded, so the file need not hold the rows its header claims.
BitmapLayout Rle8(std::int32_t width, std::int32_t height)
{
    return {.headerSize = 40, .width = width, .height = height, .bitsPerPixel = 8, .compression = 1, .withPixels = false};
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        changed = picture.Changed.Connect([this] { ++changes; });
    }

    std::string Write(const std::string& name, const std::string& content)
    {
        return dir.Write(name, content).string();
    }

    // A picture to lose: every failing load must leave it in place.
    const controls::ToolkitPicture* LoadOldPicture()
    {
        picture.LoadFromFile(Write("old.bmp", MakeBitmap({.width = 3, .height = 2})));
        changes = 0;
        return picture.Graphic();
    }

    test::TempDir dir;
    ui::QtPictureDecoder decoder;
    controls::TPicture picture{decoder, "/"};
    int changes = 0;
    controls::Signal<>::Connection changed;
};

struct FailureCase {
    const char* label;
    // Makes the fixture and returns the path to load.
    std::function<std::string(const test::TempDir&)> fixture;
    Failure kind;
    std::string message; // "Cannot open file " is followed by the path
};

std::string Named(const test::TempDir& dir, const std::string& name, const std::string& content)
{
    return dir.Write(name, content).string();
}

const std::vector<FailureCase> FailureCases = {
    // Too short for the file header.
    {"one_byte", [](auto& d) { return Named(d, "one.bmp", "B"); }, Failure::StreamRead, "Stream read error"},
    {"thirteen_bytes", [](auto& d) { return Named(d, "cut.bmp", Cut(MakeBitmap(), 13)); }, Failure::StreamRead,
     "Stream read error"},
    // Not a bitmap, or a header the file cannot hold.
    {"file_header_only", [](auto& d) { return Named(d, "fh.bmp", Cut(MakeBitmap(), 14)); }, Failure::InvalidGraphic,
     NotValid},
    {"text_file", [](auto& d) { return Named(d, "sea.bmp", "These are notes, not a picture.\n"); },
     Failure::InvalidGraphic, NotValid},
    {"array_signature", [](auto& d) { return Named(d, "ba.bmp", "BA" + MakeBitmap().substr(2)); },
     Failure::InvalidGraphic, NotValid},
    {"header_size_0", [](auto& d) { return Named(d, "h0.bmp", SetU32(MakeBitmap(), 14, 0)); }, Failure::InvalidGraphic,
     NotValid},
    {"header_size_41", [](auto& d) { return Named(d, "h41.bmp", SetU32(MakeBitmap(), 14, 41)); },
     Failure::InvalidGraphic, NotValid},
    {"header_size_66", [](auto& d) { return Named(d, "h66.bmp", SetU32(MakeBitmap(), 14, 66)); },
     Failure::InvalidGraphic, NotValid},
    {"header_cut_short",
     [](auto& d) { return Named(d, "hcut.bmp", Cut(MakeBitmap({.headerSize = 124}), 14 + 100)); },
     Failure::InvalidGraphic, NotValid},
    {"pixels_cut_short", [](auto& d) { return Named(d, "pcut.bmp", Cut(MakeBitmap(), MakeBitmap().size() - 30)); },
     Failure::InvalidGraphic, NotValid},
    {"pixels_cut_short_after_gap",
     [](auto& d) {
         const std::string whole = MakeBitmap({.gap = 64});
         return Named(d, "gcut.bmp", Cut(whole, whole.size() - 30));
     },
     Failure::InvalidGraphic, NotValid},
    // Sizes no preview should try; a run-length file claims them cheaply.
    {"width_zero", [](auto& d) { return Named(d, "w0.bmp", MakeBitmap(Rle8(0, 4))); }, Failure::InvalidGraphic,
     NotValid},
    {"height_zero", [](auto& d) { return Named(d, "h0.bmp", MakeBitmap(Rle8(4, 0))); }, Failure::InvalidGraphic,
     NotValid},
    {"width_negative", [](auto& d) { return Named(d, "wneg.bmp", MakeBitmap(Rle8(-4, 4))); },
     Failure::InvalidGraphic, NotValid},
    {"width_over_65535", [](auto& d) { return Named(d, "wide.bmp", MakeBitmap(Rle8(65536, 1))); },
     Failure::InvalidGraphic, NotValid},
    {"pixel_count_over_limit", [](auto& d) { return Named(d, "huge.bmp", MakeBitmap(Rle8(10001, 10000))); },
     Failure::InvalidGraphic, NotValid},
    {"bits_over_64",
     [](auto& d) { return Named(d, "b65.bmp", MakeBitmap({.bitsPerPixel = 65, .compression = 1, .withPixels = false})); },
     Failure::InvalidGraphic, NotValid},
    // Passes every check of the header, but no decoder knows 3 bits a pixel.
    {"undecodable_bit_count", [](auto& d) { return Named(d, "b3.bmp", MakeBitmap({.bitsPerPixel = 3})); },
     Failure::InvalidGraphic, NotValid},
    // Cannot be opened as a file.
    {"missing", [](auto& d) { return (d.Path() / "gone.bmp").string(); }, Failure::FileOpen, "Cannot open file "},
    {"missing_folder", [](auto& d) { return (d.Path() / "nofolder" / "x.bmp").string(); }, Failure::FileOpen,
     "Cannot open file "},
    {"directory",
     [](auto& d) {
         std::filesystem::create_directory(d.Path() / "folder.bmp");
         return (d.Path() / "folder.bmp").string();
     },
     Failure::FileOpen, "Cannot open file "},
    // The extension is judged before the file is opened, so none of these exists.
    {"extension_bmpx", [](auto& d) { return (d.Path() / "photo.bmpx").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.bmpx)"},
    {"extension_upper_txt", [](auto& d) { return (d.Path() / "NOTES.TXT").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.txt)"},
    {"no_extension", [](auto& d) { return (d.Path() / "sea").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.)"},
    {"dot_before_delimiter", [](auto& d) { return (d.Path() / "a.b" / "c").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.)"},
    {"icon", [](auto& d) { return (d.Path() / "app.ico").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.ico)"},
    {"metafile", [](auto& d) { return (d.Path() / "chart.WMF").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.wmf)"},
    {"enhanced_metafile", [](auto& d) { return (d.Path() / "chart.emf").string(); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.emf)"},
    // A bitmap inside, all the same.
    {"bitmap_named_bmpx", [](auto& d) { return Named(d, "real.bmpx", MakeBitmap()); }, Failure::InvalidGraphic,
     "Unknown picture file extension (.bmpx)"},
};

class PictureFailureTest : public PictureTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PictureFailureTest, FailsWithItsMessageAndKeepsTheOldPicture)
{
    const controls::ToolkitPicture* old = LoadOldPicture();
    const std::string path = GetParam().fixture(dir);
    const std::string message = GetParam().kind == Failure::FileOpen ? GetParam().message + path : GetParam().message;

    ExpectFailure([&] { picture.LoadFromFile(path); }, GetParam().kind, message);

    EXPECT_EQ(picture.Graphic(), old);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& row) { return std::string(row.param.label); });

// A reader opening a named pipe would wait for a writer. Should the load
// block all the same, the watchdog opens the writing end, which lets it go
// on, so the test fails instead of hanging.
TEST_F(PictureTest, NamedPipeIsRefusedWithoutBlocking)
{
    const controls::ToolkitPicture* old = LoadOldPicture();
    const auto path = dir.Path() / "pipe.bmp";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> returned{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!returned) {
            rescued = true;
            const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
    });
    ExpectFailure([&] { picture.LoadFromFile(path.string()); }, Failure::FileOpen, "Cannot open file " + path.string());
    returned = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the load blocked on the pipe";
    EXPECT_EQ(picture.Graphic(), old);
}

TEST_F(PictureTest, EmptyFileEmptiesThePictureWithoutError)
{
    LoadOldPicture();
    picture.LoadFromFile(Write("empty.bmp", ""));
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(changes, 1);
}

TEST_F(PictureTest, BitmapExtensionInAnyCaseAndAnyFolderLoads)
{
    for (const char* name : {"UPPER.BMP", "Mixed.bMp", ".bmp", "dotted.folder/pic.bmp", "two.dots.bmp"}) {
        SCOPED_TRACE(name);
        LoadOldPicture();
        picture.LoadFromFile(Write(name, MakeBitmap()));
        EXPECT_EQ(picture.Width(), 6);
        EXPECT_EQ(picture.Height(), 4);
        EXPECT_EQ(changes, 1);
    }
}

// Windows paths end a directory at "\" and ":"; elsewhere those are ordinary
// characters and only "/" does.
TEST(PictureExtension, FollowsTheDelimitersItIsGiven)
{
    ui::QtPictureDecoder decoder;
    controls::TPicture windows(decoder, "\\:");
    controls::TPicture posix(decoder, "/");
    const auto unknown = [](const std::string& extension) {
        return "Unknown picture file extension (." + extension + ")";
    };
    ExpectFailure([&] { windows.LoadFromFile("C:\\pics.d\\sea"); }, Failure::InvalidGraphic, unknown(""));
    ExpectFailure([&] { windows.LoadFromFile("sea.x:y"); }, Failure::InvalidGraphic, unknown(""));
    ExpectFailure([&] { windows.LoadFromFile("C:\\pics\\sea.Bmpx"); }, Failure::InvalidGraphic, unknown("bmpx"));
    ExpectFailure([&] { posix.LoadFromFile("pics.d\\sea"); }, Failure::InvalidGraphic, unknown("d\\sea"));
    ExpectFailure([&] { posix.LoadFromFile("sea.x:y"); }, Failure::InvalidGraphic, unknown("x:y"));
}

// Every information header size a bitmap version defines, with the colour
// masks where the header holds them and top-down rows, decodes pixel-exact.
struct HeaderCase {
    std::uint32_t headerSize;
    std::uint32_t compression;
    bool topDown;
    std::uint32_t gap = 0; // unused bytes before the pixels
};

class BitmapHeaderTest : public PictureTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(BitmapHeaderTest, DecodesEveryPixel)
{
    const HeaderCase& c = GetParam();
    const BitmapLayout layout{.headerSize = c.headerSize,
                              .width = 6,
                              .height = c.topDown ? -4 : 4,
                              .bitsPerPixel = static_cast<std::uint16_t>(c.compression == 3 ? 32 : 24),
                              .compression = c.compression,
                              .gap = c.gap};
    picture.LoadFromFile(Write("pic.bmp", MakeBitmap(layout)));

    const QImage* image = ui::QtImageOf(picture.Graphic());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image->pixel(x, y) & 0xFFFFFFu, test::FixtureColour(x, y)) << "at " << x << "," << y;
    EXPECT_EQ(changes, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapHeaderTest,
                         ::testing::Values(HeaderCase{12, 0, false}, HeaderCase{16, 0, false}, HeaderCase{40, 0, false},
                                           HeaderCase{40, 0, true}, HeaderCase{40, 3, false}, HeaderCase{52, 0, false},
                                           HeaderCase{52, 3, false}, HeaderCase{56, 3, true}, HeaderCase{64, 0, false},
                                           HeaderCase{108, 0, false}, HeaderCase{108, 3, false},
                                           HeaderCase{124, 0, true}, HeaderCase{124, 3, false},
                                           HeaderCase{40, 0, false, 10}, HeaderCase{16, 0, false, 10},
                                           HeaderCase{56, 3, false, 10}),
                         [](const auto& row) {
                             return "h" + std::to_string(row.param.headerSize) + (row.param.compression ? "_masks" : "")
                                 + (row.param.topDown ? "_topdown" : "") + (row.param.gap ? "_gap" : "");
                         });

// The double: what the decoder was asked, and a decoder out of memory.
class RecordingDecoder final : public controls::PictureDecoder {
public:
    std::unique_ptr<controls::ToolkitPicture> FromPixels(picture::Pixels) override
    {
        ++calls;
        throw std::bad_alloc();
    }
    int calls = 0;
};

TEST(PictureHostileHeader, NeverReachesTheDecoder)
{
    test::TempDir dir;
    RecordingDecoder decoder;
    controls::TPicture picture(decoder, "/");
    const std::vector<std::string> hostile = {
        MakeBitmap(Rle8(10001, 10000)),
        MakeBitmap(Rle8(65536, 1)),
        MakeBitmap(Rle8(1, -65536)),
        MakeBitmap({.bitsPerPixel = 65, .compression = 1, .withPixels = false}),
        // Uncompressed rows it does not hold: 20000 x 4000 pixels in a few bytes.
        MakeBitmap({.width = 20000, .height = 4000, .withPixels = false}),
    };
    for (const std::string& bytes : hostile) {
        ExpectFailure([&] { picture.LoadFromFile(dir.Write("h.bmp", bytes).string()); }, Failure::InvalidGraphic,
                      NotValid);
    }
    EXPECT_EQ(decoder.calls, 0);
}

TEST(PictureOutOfMemory, IsNotReportedAsAnInvalidPicture)
{
    test::TempDir dir;
    RecordingDecoder decoder;
    controls::TPicture picture(decoder, "/");
    EXPECT_THROW(picture.LoadFromFile(dir.Write("a.bmp", MakeBitmap()).string()), std::bad_alloc);
    EXPECT_EQ(decoder.calls, 1);
    EXPECT_TRUE(picture.Empty());
}

bool SameBounds(const Bounds& a, const Bounds& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

std::string Show(const Bounds& b)
{
    return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) + "x"
        + std::to_string(b.height);
}

class ImageTest : public ::testing::Test {
protected:
    test::TempDir dir;
    ui::QtPictureDecoder decoder;
    // The preview's own place and size.
    controls::TImage image{"Image1", Bounds{2, 2, 267, 200}, decoder, "/"};

    void Load(int width, int height)
    {
        image.Picture().LoadFromFile(dir.Write("pic.bmp", MakeBitmap({.width = width, .height = height})).string());
    }
};

TEST_F(ImageTest, StretchedPreviewKeepsOnlyAPictureOfItsOwnSize)
{
    image.SetStretch(true);
    image.SetCenter(true);
    int redraws = 0;
    const auto connection = image.Changed.Connect([&] { ++redraws; });
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{800, 600}, {32, 32}, {6, 4}, {267, 200}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        redraws = 0;
        Load(width, height);
        EXPECT_EQ(redraws, 1);
        EXPECT_EQ(image.Picture().Width(), 267);
        EXPECT_EQ(image.Picture().Height(), 200);
        EXPECT_TRUE(SameBounds(image.PictureRect(), {0, 0, 267, 200})) << Show(image.PictureRect());
    }
}

// Shrunk smoothly: a fine black and white checkerboard at twice the area's
// size becomes an even grey, not a pattern of black and white pixels.
TEST_F(ImageTest, StretchedPictureIsScaledSmoothly)
{
    image.SetStretch(true);
    const auto checkerboard = [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x000000u; };
    image.Picture().LoadFromFile(
        dir.Write("check.bmp", MakeBitmap({.width = 534, .height = 400, .colour = checkerboard})).string());
    const QImage* shown = ui::QtImageOf(image.Picture().Graphic());
    ASSERT_NE(shown, nullptr);
    for (const QPoint at : {QPoint(0, 0), QPoint(133, 100), QPoint(266, 199), QPoint(10, 150)}) {
        const int grey = qGray(shown->pixel(at));
        EXPECT_GT(grey, 64) << at.x() << "," << at.y();
        EXPECT_LT(grey, 192) << at.x() << "," << at.y();
    }
}

TEST_F(ImageTest, UnstretchedPictureKeepsItsSizeAndIsCentredOnRequest)
{
    struct Row {
        int width, height;
        bool center;
        Bounds expected;
    };
    for (const Row& row : {Row{32, 32, false, {0, 0, 32, 32}}, Row{32, 32, true, {117, 84, 32, 32}},
                           Row{800, 600, true, {-266, -200, 800, 600}}, Row{800, 600, false, {0, 0, 800, 600}}}) {
        SCOPED_TRACE(std::to_string(row.width) + (row.center ? " centred" : ""));
        image.SetCenter(row.center);
        Load(row.width, row.height);
        EXPECT_EQ(image.Picture().Width(), row.width);
        EXPECT_TRUE(SameBounds(image.PictureRect(), row.expected)) << Show(image.PictureRect());
    }
}

// Drawn larger than laid out (a denser screen), the area is read and
// placed in the pixels it is drawn in: stretched over all of them, centred
// in them.
TEST_F(ImageTest, PicturesAreReadAndPlacedInThePixelsTheAreaIsDrawnIn)
{
    image.DrawnArea = [] { return controls::PictureSize{400, 300}; };
    image.SetStretch(true);
    Load(800, 600);
    EXPECT_EQ(image.Picture().Width(), 400);
    EXPECT_EQ(image.Picture().Height(), 300);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {0, 0, 400, 300})) << Show(image.PictureRect());
    image.SetStretch(false);
    image.SetCenter(true);
    Load(32, 32);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {184, 134, 32, 32})) << Show(image.PictureRect());
}

TEST_F(ImageTest, WithoutAPictureNothingIsDrawn)
{
    image.SetStretch(true);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {}));
    Load(6, 4);
    image.Picture().LoadFromFile(dir.Write("empty.bmp", "").string());
    EXPECT_TRUE(SameBounds(image.PictureRect(), {}));
}

// A layout on a screen puts the part read where it says, on the screen it
// names, whatever Stretch says, for the picture of the load it came with;
// a load without one goes back to Stretch.
TEST_F(ImageTest, LaysThePictureOutOnTheScreenItWasLoadedFor)
{
    image.SetStretch(true);
    std::optional<controls::ScreenLayout> next =
        controls::ScreenLayout{{0, 33, 267, 134}, {267, 267}, {0, 66, 267, 134}, 0, 33};
    std::vector<std::pair<int, int>> asked;
    image.LayOutOnScreen = [&](controls::PictureSize own) {
        asked.emplace_back(own.width, own.height);
        return next;
    };
    Load(40, 40);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{40, 40}})) << "asked with the file's own size";
    EXPECT_EQ(image.Picture().Width(), 267) << "the part kept, not the whole scaled picture";
    EXPECT_EQ(image.Picture().Height(), 134);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {0, 33, 267, 134})) << Show(image.PictureRect());
    EXPECT_TRUE(SameBounds(image.ScreenRect(), {0, 33, 267, 134})) << Show(image.ScreenRect());

    next = controls::ScreenLayout{{0, 33, 267, 134}, {134, 134}, {0, 0, 134, 134}, 66, 33};
    Load(40, 40);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {66, 33, 134, 134})) << Show(image.PictureRect());
    EXPECT_TRUE(SameBounds(image.ScreenRect(), {0, 33, 267, 134})) << Show(image.ScreenRect());

    next.reset();
    Load(40, 40);
    EXPECT_EQ(image.Picture().Width(), 267);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {0, 0, 267, 200})) << Show(image.PictureRect());
    EXPECT_TRUE(SameBounds(image.ScreenRect(), {})) << "no screen without a layout";

    next = controls::ScreenLayout{{0, 33, 267, 134}, {267, 134}, {0, 0, 267, 134}, 0, 33};
    Load(40, 40);
    image.Picture().LoadFromFile(dir.Write("empty.bmp", "").string());
    EXPECT_TRUE(SameBounds(image.ScreenRect(), {})) << "no screen without a picture";
}

// A picture read in the background keeps the layout of its own load: the
// one in place keeps its own until the next is put in place.
TEST(ImageInBackground, ThePictureInPlaceKeepsItsLayoutUntilTheNextIsPlaced)
{
    test::ScriptedToolkit toolkit;
    test::TempDir dir;
    ui::QtPictureDecoder decoder;
    controls::TImage image{"Image1", Bounds{2, 2, 267, 200}, decoder, "/"};
    image.Picture().ReadInBackground(toolkit, [](const std::function<void()>& place) { place(); });
    const controls::ScreenLayout fit{{0, 33, 267, 134}, {134, 134}, {0, 0, 134, 134}, 66, 33};
    const controls::ScreenLayout fill{{0, 33, 267, 134}, {267, 267}, {0, 66, 267, 134}, 0, 33};
    controls::ScreenLayout next = fit;
    image.LayOutOnScreen = [&](controls::PictureSize) { return std::optional(next); };
    const std::string path = dir.Write("pic.bmp", MakeBitmap({.width = 40, .height = 40})).string();

    image.Picture().LoadFromFile(path);
    ASSERT_TRUE(toolkit.WaitAndRunPosted(std::chrono::seconds(20)));
    ASSERT_TRUE(SameBounds(image.PictureRect(), {66, 33, 134, 134})) << Show(image.PictureRect());
    next = fill;
    image.Picture().LoadFromFile(path);
    EXPECT_TRUE(SameBounds(image.PictureRect(), {66, 33, 134, 134})) << "while the next is read: "
                                                                     << Show(image.PictureRect());
    EXPECT_EQ(image.Picture().Width(), 134);
    ASSERT_TRUE(toolkit.WaitAndRunPosted(std::chrono::seconds(20)));
    EXPECT_TRUE(SameBounds(image.PictureRect(), {0, 33, 267, 134})) << Show(image.PictureRect());
    EXPECT_EQ(image.Picture().Width(), 267);
}

// ---- reading in the background ------------------------------------------------

// The picture as the window holds it: its pixels read on a thread of their
// own and put in place when the test runs what that thread handed back, as
// the event loop would.
class PictureInBackground : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preview's size: the large picture is never held whole.
        picture.TargetSize = PreviewSize;
        picture.ReadInBackground(toolkit, [this](const std::function<void()>& place) {
            try {
                place();
            } catch (const core::EInvalidGraphic& e) {
                lateFailures.push_back(e.Message());
            }
        });
        changed = picture.Changed.Connect([this] { ++changes; });
    }

    void WaitForPicture()
    {
        while (picture.Reading()) {
            if (!toolkit.WaitAndRunPosted(std::chrono::seconds(20))) {
                ADD_FAILURE() << "the reading never ended";
                return;
            }
        }
    }
    // A small picture in place, to lose.
    const controls::ToolkitPicture* LoadOldPicture()
    {
        picture.LoadFromFile(dir.Write("old.bmp", MakeBitmap({.width = 3, .height = 2})).string());
        WaitForPicture();
        changes = 0;
        return picture.Graphic();
    }
    std::string Big() const
    {
        const std::filesystem::path path = dir.Path() / "big.bmp";
        if (!std::filesystem::exists(path)) test::WriteSparseBitmap(path);
        return path.string();
    }

    static std::optional<controls::PictureSize> PreviewSize() { return controls::PictureSize{267, 200}; }

    test::ScriptedToolkit toolkit; // outlives the picture
    test::TempDir dir;
    ui::QtPictureDecoder decoder;
    controls::TPicture picture{decoder, "/"};
    int changes = 0;
    std::vector<std::string> lateFailures;
    controls::Signal<>::Connection changed;
};

TEST_F(PictureInBackground, IsPutInPlaceOnlyByTheEventLoopWithTheSamePixels)
{
    const std::string path = dir.Write("pic.bmp", MakeBitmap()).string();
    picture.LoadFromFile(path);
    EXPECT_TRUE(picture.Reading());
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(changes, 0);
    WaitForPicture();
    EXPECT_EQ(changes, 1);

    controls::TPicture atOnce(decoder, "/");
    atOnce.TargetSize = PreviewSize;
    atOnce.LoadFromFile(path);
    const QImage* read = ui::QtImageOf(picture.Graphic());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, *ui::QtImageOf(atOnce.Graphic()));
    EXPECT_TRUE(lateFailures.empty());
}

class PictureInBackgroundFailure : public PictureInBackground, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the name, the file or its headers say against it still comes
// from the load itself, before any reading.
TEST_P(PictureInBackgroundFailure, FailsAtTheLoadAndKeepsTheOldPicture)
{
    const controls::ToolkitPicture* old = LoadOldPicture();
    const std::string path = GetParam().fixture(dir);
    const std::string message = GetParam().kind == Failure::FileOpen ? GetParam().message + path : GetParam().message;
    ExpectFailure([&] { picture.LoadFromFile(path); }, GetParam().kind, message);
    EXPECT_FALSE(picture.Reading());
    EXPECT_EQ(picture.Graphic(), old);
    EXPECT_EQ(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureInBackgroundFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& row) { return std::string(row.param.label); });

// Cut short while its 400 MB are read: the step that would put it in place
// fails instead, and the old picture stays.
TEST_F(PictureInBackground, AFileCutWhileReadFailsWhenItsPictureWouldBePlaced)
{
    const controls::ToolkitPicture* old = LoadOldPicture();
    picture.LoadFromFile(Big());
    std::filesystem::resize_file(Big(), 4096);
    WaitForPicture();
    EXPECT_EQ(lateFailures, std::vector<std::string>{NotValid});
    EXPECT_EQ(picture.Graphic(), old);
    EXPECT_EQ(changes, 0);
}

struct LaterLoad {
    const char* label;
    std::string content; // empty: an empty file; not a bitmap: refused at once
    int changes;         // what the later load changes
};

class Superseding : public PictureInBackground, public ::testing::WithParamInterface<LaterLoad> {};

// Any later load supersedes the large picture still being read, whatever
// comes of it; the large one is never shown, and the reading thread is
// free for the next picture at once.
TEST_P(Superseding, ALaterLoadDropsTheReadingUnderWay)
{
    LoadOldPicture();
    picture.LoadFromFile(Big());
    // Under way (reading it all takes a good part of a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string later = dir.Write("later.bmp", GetParam().content).string();
    const auto superseded = std::chrono::steady_clock::now();
    try {
        picture.LoadFromFile(later);
    } catch (const core::Exception&) {
    }
    WaitForPicture();
    EXPECT_EQ(changes, GetParam().changes);

    // Anything of the large picture would be handed back before the next
    // one is: the reading thread hands back in order.
    const controls::ToolkitPicture* before = picture.Graphic();
    changes = 0;
    picture.LoadFromFile(dir.Write("next.bmp", MakeBitmap()).string());
    WaitForPicture();
    EXPECT_EQ(changes, 1);
    EXPECT_NE(picture.Graphic(), before);
    // The 400 MB take a good part of a second to read.
    EXPECT_LT(std::chrono::steady_clock::now() - superseded, std::chrono::milliseconds(250))
        << "the pictures after it waited for the large one's reading";
    EXPECT_TRUE(lateFailures.empty());
}

INSTANTIATE_TEST_SUITE_P(Loads, Superseding,
                         ::testing::Values(LaterLoad{"a_picture", MakeBitmap(), 1}, LaterLoad{"an_empty_file", "", 1},
                                           LaterLoad{"a_refused_file", "This is not a bitmap at all.", 0}),
                         [](const auto& row) { return std::string(row.param.label); });

// The toolkit's image is made where the toolkit's objects belong.
class ThreadRecordingDecoder final : public controls::PictureDecoder {
public:
    std::unique_ptr<controls::ToolkitPicture> FromPixels(picture::Pixels pixels) override
    {
        threads.push_back(std::this_thread::get_id());
        return qt.FromPixels(std::move(pixels));
    }
    ui::QtPictureDecoder qt;
    std::vector<std::thread::id> threads;
};

TEST(PictureInBackgroundThreads, TheToolkitsImageIsMadeOnTheGuiThread)
{
    test::ScriptedToolkit toolkit;
    test::TempDir dir;
    ThreadRecordingDecoder decoder;
    controls::TPicture picture(decoder, "/");
    picture.ReadInBackground(toolkit, [](const std::function<void()>& place) { place(); });
    picture.LoadFromFile(dir.Write("a.bmp", MakeBitmap()).string());
    while (picture.Reading()) ASSERT_TRUE(toolkit.WaitAndRunPosted(std::chrono::seconds(20)));
    EXPECT_EQ(decoder.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(PictureInBackgroundThreads, OutOfMemoryComesFromThePlacingStep)
{
    test::ScriptedToolkit toolkit;
    test::TempDir dir;
    RecordingDecoder decoder;
    controls::TPicture picture(decoder, "/");
    int places = 0;
    picture.ReadInBackground(toolkit, [&](const std::function<void()>& place) {
        ++places;
        place();
    });
    picture.LoadFromFile(dir.Write("a.bmp", MakeBitmap()).string());
    EXPECT_THROW(while (picture.Reading()) toolkit.WaitAndRunPosted(std::chrono::seconds(20)), std::bad_alloc);
    EXPECT_EQ(places, 1);
    EXPECT_EQ(decoder.calls, 1);
    EXPECT_TRUE(picture.Empty());
}

// The picture goes while its 400 MB are read: it does not wait for the
// reading, which stops, and what was handed back runs to no effect.
TEST(PictureInBackgroundThreads, GoingWhileReadingStopsTheReading)
{
    test::ScriptedToolkit toolkit;
    test::TempDir dir;
    ui::QtPictureDecoder decoder;
    const std::filesystem::path big = dir.Path() / "big.bmp";
    test::WriteSparseBitmap(big);
    int places = 0;
    auto picture = std::make_unique<controls::TPicture>(decoder, "/");
    picture->TargetSize = [] { return std::optional(controls::PictureSize{267, 200}); };
    picture->ReadInBackground(toolkit, [&](const std::function<void()>&) { ++places; });
    picture->LoadFromFile(big.string());
    // Under way (reading it all takes a good part of a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = std::chrono::steady_clock::now();
    picture.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
    toolkit.WaitAndRunPosted(std::chrono::milliseconds(100));
    EXPECT_EQ(places, 0);
}

// The public bitmap test corpus (see its SOURCE.md).
class BitmapCorpus : public ::testing::Test {
protected:
    static std::filesystem::path Folder(const char* name)
    {
        return std::filesystem::path(WALLTURN_SHARED_DIR) / "testdata" / "bmpsuite" / name;
    }

    static std::vector<std::filesystem::path> Files(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".bmp")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    ui::QtPictureDecoder decoder;
    controls::TImage image{"Image1", Bounds{2, 2, 267, 200}, decoder, "/"};
};

TEST_F(BitmapCorpus, EveryGoodFilePreviews)
{
    const auto folder = Folder("g");
    WALLTURN_REQUIRE_BITMAP_SUITE();
    image.SetStretch(true);
    const auto files = Files(folder);
    EXPECT_GT(files.size(), 20u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const controls::ToolkitPicture* before = image.Picture().Graphic();
        try {
            image.Picture().LoadFromFile(file.string());
        } catch (const core::Exception& e) {
            ADD_FAILURE() << "does not preview: " << e.Message();
        }
        EXPECT_NE(image.Picture().Graphic(), before);
        EXPECT_EQ(image.Picture().Width(), 267);
        EXPECT_EQ(image.Picture().Height(), 200);
    }
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Questionable, broken and foreign files: each either previews or fails with
// one of the loader's own errors, in bounded memory (every test runs in a
// process of its own, so the peak is this test's).
TEST_F(BitmapCorpus, OtherFilesPreviewOrFailCleanly)
{
    WALLTURN_REQUIRE_BITMAP_SUITE();
    image.SetStretch(true);
    for (const char* name : {"q", "b", "x"}) {
        for (const auto& file : Files(Folder(name))) {
            const std::string label = std::string(name) + "/" + file.filename().string();
            try {
                image.Picture().LoadFromFile(file.string());
                std::cout << "previews  " << label << "\n";
            } catch (const core::EInvalidGraphic& e) {
                EXPECT_EQ(e.Message(), NotValid) << label;
                std::cout << "rejected  " << label << ": " << e.Message() << "\n";
            } catch (const core::EReadError& e) {
                EXPECT_EQ(e.Message(), "Stream read error") << label;
                std::cout << "rejected  " << label << ": " << e.Message() << "\n";
            }
        }
    }
    EXPECT_LT(PeakResidentKilobytes(), 200 * 1024);
}

// Files with the header sizes Qt's reader does not know itself decode to the
// same pixels as their twins with a common header.
TEST_F(BitmapCorpus, WidenedHeadersMatchTheirTwins)
{
    WALLTURN_REQUIRE_BITMAP_SUITE();
    const std::vector<std::pair<const char*, const char*>> twins = {
        {"q/pal8os2v2-16.bmp", "g/pal8.bmp"}, {"q/rgb32h52.bmp", "g/rgb32bf.bmp"}};
    for (const auto& [odd, plain] : twins) {
        SCOPED_TRACE(odd);
        controls::TPicture a(decoder, "/");
        controls::TPicture b(decoder, "/");
        a.LoadFromFile((Folder("") / odd).string());
        b.LoadFromFile((Folder("") / plain).string());
        const QImage* oddImage = ui::QtImageOf(a.Graphic());
        const QImage* plainImage = ui::QtImageOf(b.Graphic());
        ASSERT_TRUE(oddImage && plainImage);
        EXPECT_EQ(oddImage->convertToFormat(QImage::Format_RGB32), plainImage->convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace
} // namespace wallturn
