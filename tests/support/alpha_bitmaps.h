#pragma once
// 32-bit bitmaps of one colour whose pixels carry an alpha channel, in the
// three forms files hold one (alpha bit fields after a 40-byte header, and
// bit fields in the version 4 and 5 headers), each at alpha 0, 128 and 255.
// Every place Wallturn draws a picture (the preview on each build, the X11
// root window) must show each of them in its colour as stored.
#include <cstdint>
#include <string>
#include <vector>

#include "support/bitmap_files.h"

namespace wallturn::test {

struct AlphaBitmap {
    const char* label;
    std::uint32_t headerSize;
    std::uint32_t alpha;
    std::uint32_t rgb; // a colour of its own per row, so that no row can pass on the one before
};

inline const std::vector<AlphaBitmap>& AlphaBitmaps()
{
    static const std::vector<AlphaBitmap> rows = {
        {"bitfields_alpha_0", 40, 0x00, 0x2040C0},   {"bitfields_alpha_128", 40, 0x80, 0xC08020},
        {"bitfields_alpha_255", 40, 0xFF, 0x30A050}, {"v4_alpha_0", 108, 0x00, 0x406080},
        {"v4_alpha_128", 108, 0x80, 0x806040},       {"v4_alpha_255", 108, 0xFF, 0x10E0A0},
        {"v5_alpha_0", 124, 0x00, 0xA0E010},         {"v5_alpha_128", 124, 0x80, 0x5050F0},
        {"v5_alpha_255", 124, 0xFF, 0xF05050},
    };
    return rows;
}

// The file: `width` x `height` pixels of the row's colour and alpha.
inline std::string MakeAlphaBitmap(const AlphaBitmap& row, int width = 8, int height = 6)
{
    BitmapLayout layout;
    layout.headerSize = row.headerSize;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = 32;
    layout.compression = row.headerSize == 40 ? 6 : 3;
    layout.alphaMask = 0xFF000000;
    layout.colour = [row](int, int) { return row.alpha << 24 | row.rgb; };
    return MakeBitmap(layout);
}

} // namespace wallturn::test
