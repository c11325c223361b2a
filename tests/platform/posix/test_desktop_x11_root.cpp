// Any other X11 session: the root window of a private Xvfb server, read
// back pixel by pixel, and the server's resources counted through XRes.
#include <bit>
#include <cmath>
#include <sstream>
#include <vector>

// After the fixture (Qt, GoogleTest): Xlib's macros clash with both.
#include "platform/posix/desktop_fixture.h"
#include "platform/posix/desktop/x11_outputs.h"
#include "support/alpha_bitmaps.h"
#include "support/sparse_bitmap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

namespace wallturn::test {
namespace {

// Counts the protocol errors of the test's own connection.
int xErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

struct ScreenSpec {
    int width;
    int height;
    int depth;
};

class X11RootTest : public DesktopFixture {
protected:
    ~X11RootTest() override
    {
        if (display_) XCloseDisplay(display_);
    }

    void StartServer(const ScreenSpec& screen, const std::vector<std::string>& options = {})
    {
        screen_ = screen;
        server_.emplace(std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x"
                            + std::to_string(screen.depth),
                        options);
        if (!server_->Running()) GTEST_SKIP() << "no Xvfb server could be started (xvfb)";
        environment.Set("DISPLAY", server_->Display());
        display_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(display_, nullptr);
        XSetErrorHandler(&CountError);
        root_ = DefaultRootWindow(display_);
    }

    Pixmap Property(const char* name) const
    {
        const Atom atom = XInternAtom(display_, name, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Pixmap pixmap = None;
        if (XGetWindowProperty(display_, root_, atom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                               &data)
                == Success
            && type == XA_PIXMAP && format == 32 && count == 1)
            pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pixmap;
    }

    Pixmap RootPixmap() const
    {
        const Pixmap pixmap = Property("_XROOTPMAP_ID");
        EXPECT_EQ(Property("ESETROOT_PMAP_ID"), pixmap) << "the two root properties differ";
        return pixmap;
    }

    bool Exists(Pixmap pixmap) const
    {
        XSync(display_, False);
        xErrors = 0;
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        const Status status = XGetGeometry(display_, pixmap, &root, &x, &y, &width, &height, &border, &depth);
        XSync(display_, False);
        return status != 0 && xErrors == 0;
    }

    // Compares `drawable` with what the screen must show: `picture` tiled
    // from the upper-left corner, or centred on black. Channels are compared
    // after scaling to 8 bits, within what the screen's depth can hold.
    void ExpectShows(Drawable drawable, const QImage& picture, bool tiled) const
    {
        XImage* image = XGetImage(display_, drawable, 0, 0, static_cast<unsigned>(screen_.width),
                                  static_cast<unsigned>(screen_.height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        const int left = (screen_.width - picture.width()) / 2;
        const int top = (screen_.height - picture.height()) / 2;
        int mismatches = 0;
        std::ostringstream first;
        for (int y = 0; y < screen_.height; ++y) {
            for (int x = 0; x < screen_.width; ++x) {
                QRgb expected = qRgb(0, 0, 0);
                if (tiled)
                    expected = picture.pixel(x % picture.width(), y % picture.height());
                else if (x >= left && y >= top && x < left + picture.width() && y < top + picture.height())
                    expected = picture.pixel(x - left, y - top);
                const unsigned long pixel = XGetPixel(image, x, y);
                const int channels[3][2] = {{Scaled(pixel, visual->red_mask), qRed(expected)},
                                            {Scaled(pixel, visual->green_mask), qGreen(expected)},
                                            {Scaled(pixel, visual->blue_mask), qBlue(expected)}};
                bool same = true;
                for (int c = 0; c < 3; ++c) {
                    const unsigned long mask = c == 0 ? visual->red_mask : c == 1 ? visual->green_mask : visual->blue_mask;
                    const double step = 255.0 / static_cast<double>((mask >> std::countr_zero(mask)));
                    same = same && std::abs(channels[c][0] - channels[c][1]) <= static_cast<int>(std::ceil(step / 2));
                }
                if (!same && mismatches++ == 0)
                    first << "first at (" << x << ", " << y << "): pixel 0x" << std::hex << pixel << ", expected 0x"
                          << (expected & 0xFFFFFF);
            }
        }
        XDestroyImage(image);
        EXPECT_EQ(mismatches, 0) << first.str();
    }

    static int Scaled(unsigned long pixel, unsigned long mask)
    {
        const int shift = std::countr_zero(mask);
        const unsigned long maximum = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
    }

    // Clients the server holds and pixmaps they own, all together.
    std::pair<int, int> ServerResources() const
    {
        const Atom pixmapType = XInternAtom(display_, "PIXMAP", False);
        int clientCount = 0;
        XResClient* clients = nullptr;
        if (!XResQueryClients(display_, &clientCount, &clients)) return {-1, -1};
        int pixmaps = 0;
        for (int i = 0; i < clientCount; ++i) {
            int typeCount = 0;
            XResType* types = nullptr;
            if (!XResQueryClientResources(display_, clients[i].resource_base, &typeCount, &types)) continue;
            for (int t = 0; t < typeCount; ++t)
                if (types[t].resource_type == pixmapType) pixmaps += static_cast<int>(types[t].count);
            XFree(types);
        }
        XFree(clients);
        return {clientCount, pixmaps};
    }

    ScreenSpec screen_{};
    std::optional<XvfbServer> server_;
    Display* display_ = nullptr;
    Window root_ = 0;
};

struct PlacementRow {
    const char* label;
    int width;
    int height;
    bool tiled;
};

void PrintTo(const PlacementRow& row, std::ostream* out) { *out << row.label; }

class X11RootPixelsTest : public X11RootTest, public testing::WithParamInterface<std::tuple<int, PlacementRow>> {};

TEST_P(X11RootPixelsTest, RootShowsThePictureTiledOrCentred)
{
    const auto& [depth, row] = GetParam();
    StartServer({320, 240, depth});
    if (IsSkipped()) return;
    const QImage picture = PatternImage(row.width, row.height);
    const std::string path = Picture("picture.bmp", row.width, row.height);

    Apply(path, row.tiled);
    const Pixmap pixmap = RootPixmap();
    ASSERT_NE(pixmap, static_cast<Pixmap>(None)) << "no root pixmap published";
    ExpectShows(pixmap, picture, row.tiled);
    // The root window itself shows it as its background.
    ExpectShows(root_, picture, row.tiled);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, X11RootPixelsTest,
    testing::Combine(testing::Values(24, 16),
                     testing::Values(PlacementRow{"SmallTiled", 37, 23, true},
                                     PlacementRow{"SmallCentred", 101, 51, false},
                                     PlacementRow{"ScreenSizeTiled", 320, 240, true},
                                     PlacementRow{"ScreenSizeCentred", 320, 240, false},
                                     PlacementRow{"LargerTiled", 403, 251, true},
                                     PlacementRow{"LargerCentred", 403, 251, false},
                                     PlacementRow{"WideCentred", 500, 7, false},
                                     PlacementRow{"OnePixelTiled", 1, 1, true})),
    [](const testing::TestParamInfo<std::tuple<int, PlacementRow>>& row) {
        return std::string(std::get<1>(row.param).label) + "Depth" + std::to_string(std::get<0>(row.param));
    });

// A picture's alpha is not shown: the root window shows each colour as
// stored, as the preview does (the same table in its tests), on a screen
// of 24 bits, which holds every colour exactly.
TEST_F(X11RootTest, AlphaPicturesShowInTheirColourAsStored)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    for (const AlphaBitmap& row : AlphaBitmaps()) {
        SCOPED_TRACE(row.label);
        Apply(temp.Write("pictures/" + std::string(row.label) + ".bmp", MakeAlphaBitmap(row)).string(), true);
        QImage colour(1, 1, QImage::Format_RGB32);
        colour.fill(QColor(row.rgb));
        ExpectShows(RootPixmap(), colour, true);
    }
}

// A sliver filling the screen would be scaled past what the reader scales
// to: told as such, and the wallpaper before stays.
TEST_F(X11RootTest, SliverThatWouldGrowTooFarIsToldAndLeavesTheRootAlone)
{
    StartServer({320, 240, 24});
    if (IsSkipped()) return;
    const std::string before = Picture("before.bmp", 320, 240);
    Apply(before, true);
    const Pixmap shown = RootPixmap();
    ASSERT_NE(shown, static_cast<Pixmap>(None));
    const std::string sliver = Picture("sliver.bmp", 1, 65535);
    StandardErrorCapture errors;
    Apply(sliver, platform::Placement::Fill);
    EXPECT_NE(errors.Text().find("cannot place a picture of 1 x 65535 so: it would grow too far"), std::string::npos)
        << errors.Text();
    EXPECT_EQ(RootPixmap(), shown);
    ExpectShows(shown, PatternImage(320, 240), true);
}

TEST_F(X11RootTest, FreesThePreviousPixmap)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    Apply(Picture("one.bmp"), true);
    const Pixmap first = RootPixmap();
    ASSERT_TRUE(Exists(first));

    Apply(Picture("two.bmp", 5, 5), false);
    const Pixmap second = RootPixmap();
    EXPECT_NE(second, first);
    EXPECT_TRUE(Exists(second));
    EXPECT_FALSE(Exists(first)) << "the previous wallpaper pixmap is still held";
}

TEST_F(X11RootTest, ServerResourcesStayFlatOverAThousandChanges)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    const std::string pictures[2] = {Picture("one.bmp", 9, 7), Picture("two.bmp", 70, 50)};
    Apply(pictures[0], true);
    const std::pair<int, int> before = ServerResources();
    ASSERT_GE(before.first, 2) << "XRes gives no clients";

    Pixmap previous = RootPixmap();
    int stillHeld = 0;
    for (int change = 1; change <= 1000; ++change) {
        Apply(pictures[change % 2], change % 3 == 0);
        const Pixmap current = RootPixmap();
        ASSERT_NE(current, previous) << "change " << change << " set no new pixmap";
        if (Exists(previous)) ++stillHeld;
        previous = current;
    }
    EXPECT_EQ(stillHeld, 0) << "old pixmaps kept";
    EXPECT_EQ(ServerResources(), before) << "(clients, pixmaps) grew";
}

TEST_F(X11RootTest, LeavesAPixmapOfARunningProgramAlone)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    // A program that keeps its own root pixmap publishes it without the
    // second property: it is not the next setter's to free.
    const Pixmap own = XCreatePixmap(display_, root_, 64, 48, 24);
    XChangeProperty(display_, root_, XInternAtom(display_, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&own), 1);
    XSync(display_, False);

    Apply(Picture("one.bmp"), true);
    EXPECT_NE(RootPixmap(), own);
    EXPECT_TRUE(Exists(own)) << "the running program's pixmap (or the program) was killed";
}

TEST_F(X11RootTest, FreesThePixmapAnotherSetterLeft)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    const std::string feh = FindProgram("feh");
    if (feh.empty()) GTEST_SKIP() << "feh is not installed";
    const std::string path = Picture("one.bmp");
    ASSERT_TRUE(RunForOutput({feh, "--no-fehbg", "--bg-tile", path}));
    const Pixmap left = RootPixmap();
    ASSERT_TRUE(Exists(left)) << "feh published no root pixmap";

    Apply(path, false);
    EXPECT_NE(RootPixmap(), left);
    EXPECT_FALSE(Exists(left));
}

TEST_F(X11RootTest, KeepsTheWallpaperForPathsThatAreNoPicture)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    const std::string path = Picture("one.bmp", 10, 10);
    Apply(path, true);
    const Pixmap shown = RootPixmap();

    temp.Write("pictures/text.bmp", "not a bitmap");
    for (const std::string& bad : {std::string(), (temp.Path() / "pictures" / "gone.bmp").string(),
                                   (temp.Path() / "pictures").string(),
                                   (temp.Path() / "pictures" / "text.bmp").string()}) {
        Apply(bad, false);
        EXPECT_EQ(RootPixmap(), shown) << "for " << bad;
    }
    EXPECT_TRUE(Exists(shown));
    ExpectShows(shown, PatternImage(10, 10), true);
}

// The list's kinds hold for the desktop too: a ".jpg" is no picture to a
// list of bitmaps, as the preview says; with JPEG shown it is read for what
// it holds (a bitmap here, since the content chooses the decoder).
TEST_F(X11RootTest, OnlyTheKindsTheListShowsReachTheRoot)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    Apply(Picture("one.bmp", 10, 10), true);
    const Pixmap shown = RootPixmap();
    const std::string named = Picture("two.jpg", 6, 6);

    Apply(named, true);
    EXPECT_EQ(RootPixmap(), shown) << "a .jpg reached the root of a list of bitmaps";
    setter->SetShownKinds(picture::Kind::Bitmap | picture::Kind::Jpeg);
    Apply(named, true);
    EXPECT_NE(RootPixmap(), shown);
    ExpectShows(RootPixmap(), PatternImage(6, 6), true);
}

// A server that takes no more clients: the root stays as it was, and a line
// says which display refused, after the server's own words (which Xlib
// prints). Once a place is free again, the next change is made.
TEST_F(X11RootTest, AServerAtItsClientLimitIsTold)
{
    StartServer({64, 48, 24}, {"-maxclients", "64"});
    if (IsSkipped()) return;
    Apply(Picture("one.bmp"), true);
    const Pixmap shown = RootPixmap();
    ASSERT_NE(shown, static_cast<Pixmap>(None));

    std::vector<Display*> held;
    {
        // The server's refusal of the last one is printed here, not kept.
        StandardErrorCapture refusal;
        while (held.size() < 256) {
            Display* more = XOpenDisplay(server_->Display().c_str());
            if (!more) break;
            held.push_back(more);
        }
    }
    ASSERT_LT(held.size(), 256u) << "the server took every client";
    StandardErrorCapture errors;
    Apply(Picture("two.bmp", 5, 5), false);
    const std::string told = errors.Text();
    const std::string line =
        "wallturn: X11 root window (Xlib): cannot open the display " + server_->Display() + "; the wallpaper was not changed\n";
    EXPECT_TRUE(told.ends_with(line)) << told;
    EXPECT_EQ(RootPixmap(), shown);

    XCloseDisplay(held.back());
    held.pop_back();
    Apply(Picture("two.bmp", 5, 5), false);
    EXPECT_NE(RootPixmap(), shown);
    ExpectShows(RootPixmap(), PatternImage(5, 5), false);
    for (Display* other : held) XCloseDisplay(other);
}

// A screen of mapped colours (8 bits of PseudoColor) would need colours
// allocated: the root is left as it is, and a line says why.
TEST_F(X11RootTest, AScreenOfMappedColoursIsTold)
{
    StartServer({64, 48, 8});
    if (IsSkipped()) return;
    StandardErrorCapture errors;
    Apply(Picture("one.bmp"), true);
    EXPECT_EQ(errors.Text(), "wallturn: X11 root window (Xlib): draws on TrueColor screens only, not on this one "
                             "(depth 8); the wallpaper was not changed\n");
    EXPECT_EQ(RootPixmap(), static_cast<Pixmap>(None));
}

// A change asked for just before the program ends is made, also when it
// waits behind another one still being checked.
TEST_F(X11RootTest, AChangeAskedForAtTheEndIsStillMade)
{
    StartServer({64, 48, 24});
    if (IsSkipped()) return;
    const std::filesystem::path slow = temp.Path() / "pictures" / "slow.bmp";
    WriteSparseBitmap(slow, 4000, 4000);
    const std::string last = Picture("last.bmp", 9, 7);
    for (const bool behindAnother : {false, true}) {
        SCOPED_TRACE(behindAnother ? "behind another change" : "alone");
        setter = std::make_unique<platform::desktop::DesktopWallpaperSetter>();
        if (behindAnother) setter->SetDesktopWallpaper(slow.string(), platform::Placement::Tiled);
        setter->SetDesktopWallpaper(last, platform::Placement::Tiled);
        setter.reset();
        ExpectShows(RootPixmap(), PatternImage(9, 7), true);
    }
}

} // namespace
} // namespace wallturn::test

// ---- two monitors side by side ---------------------------------------------

namespace wallturn::test {
namespace {

// Xephyr with two 1280 x 800 screens joined by Xinerama into one root of
// 2560 x 800 (Xvfb alone stacks its heads at 0, 0), and a 400 x 200 picture
// whose red grows from 0 at its left edge to 255 at its right and whose
// green from 0 at its top to 255 at its bottom (blue 128 throughout): each
// pixel on screen tells which point of the picture it shows.
class TwoMonitorsTest : public DesktopFixture {
protected:
    static constexpr int PictureWidth = 400;
    static constexpr int PictureHeight = 200;
    static constexpr int MonitorWidth = 1280;
    static constexpr int MonitorHeight = 800;
    static constexpr int Monitors[2] = {0, 1280}; // their left edges

    ~TwoMonitorsTest() override
    {
        if (image_) XDestroyImage(image_);
        if (display_) XCloseDisplay(display_);
    }

    void SetUp() override
    {
        server_.emplace(std::vector<std::string>{"1280x800+0+0", "1280x800+1280+0"});
        if (!server_->Running()) GTEST_SKIP() << "no Xephyr server could be started (xserver-xephyr)";
        environment.Set("DISPLAY", server_->Display());
        display_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(display_, nullptr);
        ASSERT_EQ(DisplayWidth(display_, DefaultScreen(display_)), 2 * MonitorWidth);
        QImage ramp(PictureWidth, PictureHeight, QImage::Format_RGB32);
        for (int y = 0; y < PictureHeight; ++y)
            for (int x = 0; x < PictureWidth; ++x)
                ramp.setPixel(x, y, qRgb(RampAt(x, PictureWidth), RampAt(y, PictureHeight), 128));
        path_ = (temp.Path() / "pictures" / "ramp.bmp").string();
        SaveBitmap(ramp, path_);
    }

    static int RampAt(double at, int side) { return static_cast<int>(std::lround(at * 255.0 / (side - 1))); }

    // Shows the picture with `placement` and reads the root pixmap back.
    void Show(platform::Placement placement)
    {
        Apply(path_, placement);
        const Atom atom = XInternAtom(display_, "_XROOTPMAP_ID", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(XGetWindowProperty(display_, DefaultRootWindow(display_), atom, 0, 1, False, XA_PIXMAP, &type, &format,
                                     &count, &after, &data),
                  Success);
        ASSERT_EQ(count, 1u) << "no root pixmap published";
        const Pixmap pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
        image_ = XGetImage(display_, pixmap, 0, 0, 2 * MonitorWidth, MonitorHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image_, nullptr);
    }

    QRgb At(int x, int y) const { return static_cast<QRgb>(XGetPixel(image_, x, y)) & 0xFFFFFF; }

    void ExpectBlack(int x, int y) const { EXPECT_EQ(At(x, y), 0u) << "at " << x << ", " << y; }

    // The screen at (x, y) shows the point of the picture under its centre
    // where the picture is scaled to `width` x `height` with its upper-left
    // corner at (left, top): between the picture's pixels there, or its edge
    // pixel past the outer centres.
    void ExpectScaled(int x, int y, int left, int top, int width, int height) const
    {
        const double pictureX =
            std::clamp((x - left + 0.5) * PictureWidth / width - 0.5, 0.0, static_cast<double>(PictureWidth - 1));
        const double pictureY =
            std::clamp((y - top + 0.5) * PictureHeight / height - 0.5, 0.0, static_cast<double>(PictureHeight - 1));
        const QRgb shown = At(x, y);
        EXPECT_NEAR(qRed(shown), RampAt(pictureX, PictureWidth), 2) << "red at " << x << ", " << y;
        EXPECT_NEAR(qGreen(shown), RampAt(pictureY, PictureHeight), 2) << "green at " << x << ", " << y;
        EXPECT_EQ(qBlue(shown), 128) << "blue at " << x << ", " << y;
    }

    // No black anywhere on a monitor.
    void ExpectCovered(int monitor) const
    {
        int black = 0;
        for (int y = 0; y < MonitorHeight; ++y)
            for (int x = monitor; x < monitor + MonitorWidth; ++x) black += qBlue(At(x, y)) != 128;
        EXPECT_EQ(black, 0) << "pixels not of the picture on the monitor at " << monitor;
    }

    std::optional<XephyrServer> server_;
    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    std::string path_;
};

// Xephyr tells RandR of one 1280 x 800 monitor on the 2560 x 800 root,
// Xinerama of both: the heads, which cover the root, are the monitors.
TEST_F(TwoMonitorsTest, MonitorsAreTheHeadsThatCoverTheRoot)
{
    EXPECT_EQ(platform::desktop::Monitors(display_),
              (std::vector<platform::Box>{{0, 0, MonitorWidth, MonitorHeight}, {MonitorWidth, 0, MonitorWidth, MonitorHeight}}));
}

TEST_F(TwoMonitorsTest, CentredOnEachMonitorsMiddle)
{
    Show(platform::Placement::Centred);
    if (HasFatalFailure()) return;
    for (const int monitor : Monitors) {
        SCOPED_TRACE(monitor);
        const int left = monitor + (MonitorWidth - PictureWidth) / 2;
        const int top = (MonitorHeight - PictureHeight) / 2;
        // The picture's middle at the monitor's, its own pixels, black round it.
        EXPECT_EQ(At(monitor + MonitorWidth / 2, MonitorHeight / 2), qRgb(RampAt(200, 400), RampAt(100, 200), 128) & 0xFFFFFF);
        EXPECT_EQ(At(left, top), qRgb(0, 0, 128) & 0xFFFFFF);
        EXPECT_EQ(At(left + PictureWidth - 1, top + PictureHeight - 1), qRgb(255, 255, 128) & 0xFFFFFF);
        ExpectBlack(left - 1, top);
        ExpectBlack(left, top - 1);
        ExpectBlack(left + PictureWidth, top + PictureHeight - 1);
        ExpectBlack(left + PictureWidth - 1, top + PictureHeight);
        ExpectBlack(monitor, 0);
        ExpectBlack(monitor + MonitorWidth - 1, MonitorHeight - 1);
    }
}

TEST_F(TwoMonitorsTest, FillCoversEachMonitorCutEvenly)
{
    Show(platform::Placement::Fill);
    if (HasFatalFailure()) return;
    for (const int monitor : Monitors) {
        SCOPED_TRACE(monitor);
        ExpectCovered(monitor);
        // 1600 x 800, 160 columns cut on either side.
        for (const int x : {0, 1, MonitorWidth / 2, MonitorWidth - 1})
            for (const int y : {0, MonitorHeight / 2, MonitorHeight - 1}) ExpectScaled(monitor + x, y, monitor - 160, 0, 1600, 800);
        EXPECT_NEAR(qRed(At(monitor, 400)) + qRed(At(monitor + MonitorWidth - 1, 400)), 255, 2) << "cut unevenly";
        EXPECT_EQ(qGreen(At(monitor + 640, 0)), 0);
        EXPECT_EQ(qGreen(At(monitor + 640, MonitorHeight - 1)), 255);
    }
}

TEST_F(TwoMonitorsTest, FitLeavesBarsOnTheShortSideOnly)
{
    Show(platform::Placement::Fit);
    if (HasFatalFailure()) return;
    for (const int monitor : Monitors) {
        SCOPED_TRACE(monitor);
        // 1280 x 640: 80 rows of black above and below, none at the sides.
        for (const int x : {0, MonitorWidth / 2, MonitorWidth - 1}) {
            ExpectBlack(monitor + x, 0);
            ExpectBlack(monitor + x, 79);
            ExpectBlack(monitor + x, 720);
            ExpectBlack(monitor + x, MonitorHeight - 1);
            for (const int y : {80, 400, 719}) ExpectScaled(monitor + x, y, monitor, 80, 1280, 640);
        }
        EXPECT_EQ(At(monitor, 80), qRgb(0, 0, 128) & 0xFFFFFF);
        EXPECT_EQ(At(monitor + MonitorWidth - 1, 719), qRgb(255, 255, 128) & 0xFFFFFF);
    }
}

TEST_F(TwoMonitorsTest, StretchedCornersAtEachMonitorsCorners)
{
    Show(platform::Placement::Stretched);
    if (HasFatalFailure()) return;
    for (const int monitor : Monitors) {
        SCOPED_TRACE(monitor);
        ExpectCovered(monitor);
        EXPECT_EQ(At(monitor, 0), qRgb(0, 0, 128) & 0xFFFFFF);
        EXPECT_EQ(At(monitor + MonitorWidth - 1, 0), qRgb(255, 0, 128) & 0xFFFFFF);
        EXPECT_EQ(At(monitor, MonitorHeight - 1), qRgb(0, 255, 128) & 0xFFFFFF);
        EXPECT_EQ(At(monitor + MonitorWidth - 1, MonitorHeight - 1), qRgb(255, 255, 128) & 0xFFFFFF);
        for (const int x : {1, 333, MonitorWidth / 2, 1000})
            for (const int y : {1, 250, MonitorHeight / 2}) ExpectScaled(monitor + x, y, monitor, 0, MonitorWidth, MonitorHeight);
    }
}

TEST_F(TwoMonitorsTest, SpanIsOnePictureWithItsMiddleAtTheSeam)
{
    Show(platform::Placement::Span);
    if (HasFatalFailure()) return;
    ExpectCovered(0);
    ExpectCovered(MonitorWidth);
    // 2560 x 1280 across both, 240 rows cut above and below.
    for (const int x : {0, 640, MonitorWidth - 1, MonitorWidth, 1920, 2 * MonitorWidth - 1})
        for (const int y : {0, 400, MonitorHeight - 1}) ExpectScaled(x, y, 0, -240, 2 * MonitorWidth, 1280);
    EXPECT_EQ(qRed(At(0, 400)), 0);
    EXPECT_EQ(qRed(At(2 * MonitorWidth - 1, 400)), 255);
    EXPECT_NEAR(qRed(At(MonitorWidth - 1, 400)) + qRed(At(MonitorWidth, 400)), 255, 1) << "the middle is off the seam";
}

TEST_F(TwoMonitorsTest, TiledFromTheRootsUpperLeftCorner)
{
    Show(platform::Placement::Tiled);
    if (HasFatalFailure()) return;
    for (const int x : {0, 399, 400, MonitorWidth - 1, MonitorWidth, 1679, 2 * MonitorWidth - 1})
        for (const int y : {0, 199, 200, MonitorHeight - 1})
            EXPECT_EQ(At(x, y), qRgb(RampAt(x % PictureWidth, PictureWidth), RampAt(y % PictureHeight, PictureHeight), 128) & 0xFFFFFF)
                << "at " << x << ", " << y;
}

} // namespace
} // namespace wallturn::test
