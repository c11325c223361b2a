/*
 * Lays out 32-bit picture pixels the way the X server's pixmaps of a given depth store them,
 * described by an XImage. Encode checks the visual and the depth, fills in the description, then
 * either takes over the reader's words where the layouts match or packs each pixel through the
 * channel masks. The XImage points into a buffer held by the same object, so it can be used only
 * while that object lives.
 */
#include "platform/posix/desktop/x11_image.h"

#include <bit>
#include <cstdint>

#include <X11/Xutil.h>

namespace wallturn::platform::desktop {
namespace {

// Depth and storage size differ: depth 24 is commonly stored in 32 bits. Zero means that the
// server lists no format for the depth.
int BitsPerPixelFor(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

// Places an 8-bit channel value into the bits of `mask`, scaled to their width.
unsigned long Channel(unsigned value, unsigned long mask)
{
    // With no bit set, the shift below would be as wide as the type, which is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    // Rounds to the nearest step: for mask 0xF800 the shift is 11 and the maximum 31, so 128 gives
    // (3968 + 127) / 255 = 16, placed as 0x8000.
    return (value * maximum + 127) / 255 << shift;
}

constexpr int NativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

} // namespace

std::unique_ptr<ZPixmapImage> ZPixmapImage::Encode(picture::Pixels pixels, Display* display, const Visual* visual,
                                                   int depth)
{
    if (visual->c_class != TrueColor || pixels.width < 1 || pixels.height < 1) return nullptr;
    const int bitsPerPixel = BitsPerPixelFor(display, depth);
    if (bitsPerPixel == 0) return nullptr;

    std::unique_ptr<ZPixmapImage> encoded(new ZPixmapImage);
    XImage& image = encoded->image_;
    image.width = pixels.width;
    image.height = pixels.height;
    image.xoffset = 0;
    image.format = ZPixmap;
    // Pixels are written in this machine's order; XPutImage swaps the bytes where the server's
    // order differs.
    image.byte_order = NativeByteOrder;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = NativeByteOrder;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bits_per_pixel = bitsPerPixel;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;

    const bool sameLayout = bitsPerPixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00
        && visual->blue_mask == 0xFF;
    if (sameLayout) {
        // The common screen keeps pixels as the reader writes them: hand
        // over its rows.
        encoded->words_ = std::move(pixels.argb);
        image.data = reinterpret_cast<char*>(encoded->words_.data());
        image.bytes_per_line = image.width * 4;
        if (!XInitImage(&image)) return nullptr;
        return encoded;
    }

    // Rows are padded to whole 32-bit units: 3 pixels of 16 bits take (48 + 31) / 32 * 4 = 8
    // bytes.
    image.bytes_per_line = (image.width * bitsPerPixel + 31) / 32 * 4;
    encoded->converted_.assign(static_cast<std::size_t>(image.bytes_per_line) * static_cast<std::size_t>(image.height), 0);
    image.data = encoded->converted_.data();
    // XInitImage installs the functions XPutPixel calls, so it must follow the fields above and
    // precede the loop.
    if (!XInitImage(&image)) return nullptr;
    const std::uint32_t* colour = pixels.argb.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x, ++colour) {
            const unsigned long pixel = Channel(*colour >> 16 & 0xFF, visual->red_mask)
                | Channel(*colour >> 8 & 0xFF, visual->green_mask) | Channel(*colour & 0xFF, visual->blue_mask);
            XPutPixel(&image, x, y, pixel);
        }
    }
    return encoded;
}

} // namespace wallturn::platform::desktop
