#pragma once
// Small bitmap files built byte by byte, so a test states exactly which
// header, size and pixels it hands to the picture loader.
#include <cstdint>
#include <functional>
#include <string>

namespace wallturn::test {

// The colour every pixel of a built bitmap gets unless a layout says
// otherwise, as 0xRRGGBB.
inline std::uint32_t FixtureColour(int x, int y)
{
    return static_cast<std::uint32_t>((40 * x + 15) & 0xFF) << 16 | static_cast<std::uint32_t>((60 * y + 5) & 0xFF) << 8
        | 0x80u;
}

struct BitmapLayout {
    std::uint32_t headerSize = 40;
    std::int32_t width = 6;
    std::int32_t height = 4; // negative: rows stored top-down
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0; // 3: colour masks (32 bits, 0x00RRGGBB); 6: with an alpha mask after a 40-byte header
    std::uint32_t alphaMask = 0;   // the fourth mask, for 6 or a header of 56 bytes or more (colours 0xAARRGGBB)
    bool withPixels = true;        // false: the file ends after its headers
    std::uint32_t gap = 0;         // unused bytes between the headers and the pixels
    std::function<std::uint32_t(int x, int y)> colour = FixtureColour;
};

namespace detail {
inline void PutU16(std::string& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}
inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    PutU16(bytes, at, value & 0xFFFF);
    PutU16(bytes, at + 2, value >> 16);
}
} // namespace detail

// A whole bitmap file of 24-bit pixels (32-bit with masks when compression
// is 3 or 6) coloured by the layout's colour, with the information header the layout
// names: the OS/2 1.x fields for 12 bytes, the common fields otherwise.
inline std::string MakeBitmap(const BitmapLayout& layout = {})
{
    using detail::PutU16;
    using detail::PutU32;
    const bool masks = layout.compression == 3 || layout.compression == 6;
    const bool alphaMask = layout.compression == 6 || (masks && layout.headerSize >= 56);
    const std::uint32_t rows = static_cast<std::uint32_t>(layout.height < 0 ? -layout.height : layout.height);
    const std::uint32_t width = static_cast<std::uint32_t>(layout.width);
    const std::uint32_t bytesPerPixel = layout.bitsPerPixel / 8u;
    const std::uint32_t stride = (width * layout.bitsPerPixel + 31) / 32 * 4;
    // A 40-byte header with masks is followed by them; larger ones hold them.
    const std::uint32_t maskBytes = masks && layout.headerSize == 40 ? (alphaMask ? 16 : 12) : 0;
    const std::uint32_t pixelOffset = 14 + layout.headerSize + maskBytes + layout.gap;

    std::string bytes(pixelOffset + (layout.withPixels ? stride * rows : 0), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutU32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    PutU32(bytes, 10, pixelOffset);
    PutU32(bytes, 14, layout.headerSize);
    if (layout.headerSize == 12) {
        PutU16(bytes, 18, width);
        PutU16(bytes, 20, rows);
        PutU16(bytes, 22, 1);
        PutU16(bytes, 24, layout.bitsPerPixel);
    } else {
        PutU32(bytes, 18, width);
        PutU32(bytes, 22, static_cast<std::uint32_t>(layout.height));
        PutU16(bytes, 26, 1);
        PutU16(bytes, 28, layout.bitsPerPixel);
        if (layout.headerSize >= 20)
            PutU32(bytes, 30, layout.compression);
        if (masks) {
            const std::size_t at = 14 + 40;
            PutU32(bytes, at, 0x00FF0000);
            PutU32(bytes, at + 4, 0x0000FF00);
            PutU32(bytes, at + 8, 0x000000FF);
            if (alphaMask) PutU32(bytes, at + 12, layout.alphaMask);
        }
    }
    for (std::uint32_t row = 0; layout.withPixels && row < rows; ++row) {
        // Bottom-up unless the height is negative.
        const std::uint32_t y = layout.height < 0 ? row : rows - 1 - row;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t colour = layout.colour(static_cast<int>(x), static_cast<int>(y));
            const std::size_t at = pixelOffset + row * stride + x * bytesPerPixel;
            if (bytesPerPixel == 4) {
                PutU32(bytes, at, colour);
            } else if (bytesPerPixel == 3) {
                bytes[at] = static_cast<char>(colour & 0xFF);
                bytes[at + 1] = static_cast<char>(colour >> 8 & 0xFF);
                bytes[at + 2] = static_cast<char>(colour >> 16 & 0xFF);
            }
        }
    }
    return bytes;
}

} // namespace wallturn::test
