#pragma once
// A very large bitmap made in no time and on no disk: its headers are
// written and the file is then lengthened to its full size, which leaves the
// pixels a hole the file system does not store and reads as zeros (black).
// Reading it costs what reading a real file of its size from the cache
// costs, so it stands for the large picture a user may have current.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/bitmap_files.h"

namespace wallturn::test {

struct ColourMasks {
    std::uint32_t red = 0x00FF0000;
    std::uint32_t green = 0x0000FF00;
    std::uint32_t blue = 0x000000FF;
    std::uint32_t alpha = 0xFF000000;
};

// Channels of 10 bits, which the reader widens pixel by pixel: the same
// file takes it longest to read through.
inline constexpr ColourMasks TenBitChannels{0x3FF00000, 0x000FFC00, 0x000003FF, 0};

// 32 bits a pixel with colour masks (a version 5 header); 10000 x 10000
// makes the 400 MB file of the largest picture the reader takes.
inline void WriteSparseBitmap(const std::filesystem::path& path, int width = 10000, int height = 10000,
                              const ColourMasks& masks = {})
{
    BitmapLayout layout;
    layout.headerSize = 124;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = 32;
    layout.compression = 3;
    layout.alphaMask = masks.alpha;
    layout.withPixels = false;
    std::string headers = MakeBitmap(layout);
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    detail::PutU32(headers, 2, static_cast<std::uint32_t>(headers.size() + pixelBytes));
    detail::PutU32(headers, 34, static_cast<std::uint32_t>(pixelBytes));
    detail::PutU32(headers, 14 + 40, masks.red);
    detail::PutU32(headers, 14 + 44, masks.green);
    detail::PutU32(headers, 14 + 48, masks.blue);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << headers;
    std::filesystem::resize_file(path, headers.size() + pixelBytes);
}

} // namespace wallturn::test
