#pragma once
// What the options window's preview (267 x 200) must show of a square
// picture with an edge of its own colour on each side, for each placement,
// on a screen of a given size: for the tests of both front ends, which read
// the pixels their toolkit drew. A placement other than tiled and centred
// shows the screen's shape in the middle of the preview, black where the
// picture leaves it bare; tiled and centred stretch the picture over the
// whole preview.
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bitmap_files.h"

namespace wallturn::test {

// 0xRRGGBB.
namespace edged {
constexpr std::uint32_t Top = 0xDC1E1E;    // red
constexpr std::uint32_t Bottom = 0x1E28D2; // blue
constexpr std::uint32_t Left = 0x14C828;   // green
constexpr std::uint32_t Right = 0xE6DC14;  // yellow
constexpr std::uint32_t Upper = 0x20D0D0;  // cyan, the inside's upper half
constexpr std::uint32_t Lower = 0xC020C0;  // magenta, its lower half
constexpr std::uint32_t Black = 0x000000;
constexpr int Side = 40;
constexpr int Band = 4; // each edge's width
} // namespace edged

inline std::uint32_t EdgedColour(int x, int y)
{
    using namespace edged;
    if (y < Band) return Top;
    if (y >= Side - Band) return Bottom;
    if (x < Band) return Left;
    if (x >= Side - Band) return Right;
    return y < Side / 2 ? Upper : Lower;
}

inline std::string EdgedPicture()
{
    return MakeBitmap({.width = edged::Side, .height = edged::Side, .bitsPerPixel = 24, .colour = EdgedColour});
}

struct PreviewProbe {
    int x;
    int y;
    std::uint32_t colour; // 0xRRGGBB
    std::string what;
};

struct PreviewPlacementCase {
    const char* label;
    const char* desktopKeys; // "TileWallpaper" and "WallpaperStyle" lines of WIN.INI
    bool onScreen;           // the screen's shape, or the whole preview as ever
    bool filled;             // fill and span: the picture covers the screen, cut evenly
    bool fit;
};

inline void PrintTo(const PreviewPlacementCase& row, std::ostream* out) { *out << row.label; }

inline const std::vector<PreviewPlacementCase>& PreviewPlacementCases()
{
    static const std::vector<PreviewPlacementCase> cases{
        {"NoStyle", "TileWallpaper=0\n", false, false, false},
        {"Centred", "TileWallpaper=0\nWallpaperStyle=0\n", false, false, false},
        {"TiledWhateverTheStyle", "TileWallpaper=1\nWallpaperStyle=10\n", false, false, false},
        {"Stretched", "TileWallpaper=0\nWallpaperStyle=2\n", true, false, false},
        {"Fit", "TileWallpaper=0\nWallpaperStyle=6\n", true, false, true},
        {"Fill", "TileWallpaper=0\nWallpaperStyle=10\n", true, true, false},
        {"Span", "TileWallpaper=0\nWallpaperStyle=22\n", true, true, false},
    };
    return cases;
}

constexpr int PreviewWidth = 267;
constexpr int PreviewHeight = 200;

// The screen's shape in the preview: as large as it fits, in the middle.
struct PreviewScreen {
    int x, y, width, height;
};
inline PreviewScreen ScreenInPreview(int screenWidth, int screenHeight)
{
    if (std::int64_t{screenWidth} * PreviewHeight >= std::int64_t{screenHeight} * PreviewWidth) {
        const int height = static_cast<int>((2LL * screenHeight * PreviewWidth + screenWidth) / (2LL * screenWidth));
        return {0, (PreviewHeight - height) / 2, PreviewWidth, height};
    }
    const int width = static_cast<int>((2LL * screenWidth * PreviewHeight + screenHeight) / (2LL * screenHeight));
    return {(PreviewWidth - width) / 2, 0, width, PreviewHeight};
}

// The pixels that tell each placement from every other, in the preview's
// own coordinates; a screen wider than it is tall. Each probe lies well
// inside a band of one colour (blending reaches a pixel or two past a
// scaled edge).
inline std::vector<PreviewProbe> PreviewProbes(const PreviewPlacementCase& row, int screenWidth, int screenHeight)
{
    using namespace edged;
    const PreviewScreen s = row.onScreen ? ScreenInPreview(screenWidth, screenHeight)
                                         : PreviewScreen{0, 0, PreviewWidth, PreviewHeight};
    const int midX = s.x + s.width / 2;
    const int midY = s.y + s.height / 2;
    std::vector<PreviewProbe> probes;
    if (row.fit) {
        // The whole square, as high as the screen, bars on its two sides.
        const int side = s.height;
        const int left = s.x + (s.width - side) / 2;
        const int inBand = side * Band / Side / 2;
        probes = {
            {s.x + 2, midY, Black, "the bar at the left"},
            {s.x + s.width - 3, midY, Black, "the bar at the right"},
            {left + inBand, midY, Left, "the picture's left edge, after the bar"},
            {left + side - 1 - inBand, midY, Right, "the picture's right edge, before the bar"},
            {midX, s.y + inBand, Top, "the top edge, no bar above it"},
            {midX, s.y + s.height - 1 - inBand, Bottom, "the bottom edge, no bar below it"},
        };
    } else if (row.filled) {
        // As wide as the screen; its top and bottom cut off evenly.
        const int inBand = s.width * Band / Side / 2;
        probes = {
            {s.x + 1, s.y + 1, Left, "the top-left corner, covered"},
            {s.x + s.width - 2, s.y + s.height - 2, Right, "the bottom-right corner, covered"},
            {s.x + inBand, midY, Left, "the left edge at the screen's left"},
            {s.x + s.width - 1 - inBand, midY, Right, "the right edge at the screen's right"},
            {midX, s.y + 1, Upper, "the top edge cut off"},
            {midX, s.y + s.height - 2, Lower, "the bottom edge cut off"},
            {midX, midY - 4, Upper, "above the middle: cut evenly"},
            {midX, midY + 4, Lower, "below the middle: cut evenly"},
        };
    } else {
        // Stretched corner to corner over the screen (or the whole preview).
        const int acrossBand = s.width * Band / Side / 2;
        const int downBand = s.height * Band / Side / 2;
        probes = {
            {midX, s.y + downBand, Top, "the top edge at the top"},
            {midX, s.y + s.height - 1 - downBand, Bottom, "the bottom edge at the bottom"},
            {s.x + acrossBand, midY, Left, "the left edge at the left"},
            {s.x + s.width - 1 - acrossBand, midY, Right, "the right edge at the right"},
            {s.x + 1, s.y + 1, Top, "the top-left corner"},
            {s.x + s.width - 2, s.y + s.height - 2, Bottom, "the bottom-right corner"},
            {midX, midY - 4, Upper, "above the middle"},
            {midX, midY + 4, Lower, "below the middle"},
        };
    }
    return probes;
}

// Probes the preview's pixels; `at` gives 0xRRGGBB. Every probe off by
// more than `tolerance` in a channel is described, none: "".
inline std::string PreviewMismatches(const std::vector<PreviewProbe>& probes,
                                     const std::function<std::uint32_t(int, int)>& at, int tolerance = 24)
{
    std::ostringstream out;
    for (const PreviewProbe& probe : probes) {
        const std::uint32_t got = at(probe.x, probe.y);
        bool close = true;
        for (int shift : {16, 8, 0}) {
            const int a = static_cast<int>((got >> shift) & 0xFF);
            const int b = static_cast<int>((probe.colour >> shift) & 0xFF);
            close = close && (a - b <= tolerance && b - a <= tolerance);
        }
        if (!close)
            out << probe.what << ": (" << probe.x << ", " << probe.y << ") is " << std::hex << got << ", not "
                << probe.colour << std::dec << "\n";
    }
    return out.str();
}

// Outside the screen's shape, above and below it, the preview shows what it
// shows where there is no picture: the panel, neither black nor the
// picture, alike everywhere. Tiled and centred pictures cover it, stretched.
inline std::string OutsideMismatches(const PreviewPlacementCase& row, int screenWidth, int screenHeight,
                                     const std::function<std::uint32_t(int, int)>& at)
{
    std::ostringstream out;
    const PreviewScreen s = ScreenInPreview(screenWidth, screenHeight);
    if (s.y < 4 && s.x < 4) return "the screen fills the preview: nothing lies outside it\n";
    const std::vector<std::pair<int, int>> places =
        s.y >= 4 ? std::vector<std::pair<int, int>>{{PreviewWidth / 2, s.y / 2}, {PreviewWidth / 2, s.y + s.height + s.y / 2}, {20, s.y / 2}}
                 : std::vector<std::pair<int, int>>{{s.x / 2, PreviewHeight / 2}, {s.x + s.width + s.x / 2, PreviewHeight / 2}, {s.x / 2, 20}};
    const std::uint32_t panel = at(places.front().first, places.front().second);
    for (const auto& [x, y] : places) {
        const std::uint32_t shown = at(x, y);
        const std::uint32_t stretched = EdgedColour(x * edged::Side / PreviewWidth, y * edged::Side / PreviewHeight);
        if (!row.onScreen && shown != stretched)
            out << "(" << x << ", " << y << ") is " << std::hex << shown << ", not " << stretched << std::dec
                << ": the picture stretched over the whole preview\n";
        if (row.onScreen && (shown != panel || shown == edged::Black || shown == stretched))
            out << "(" << x << ", " << y << ") is " << std::hex << shown << std::dec
                << ": not the panel around the screen's shape\n";
    }
    return out.str();
}

} // namespace wallturn::test
