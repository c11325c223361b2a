#pragma once
// A large bitmap that costs no disk: its headers are written and the file is
// then lengthened to its full size, so that the pixels are a hole the file
// system does not store (and reads as zeros: black). Reading it through
// still takes as long as reading any file of its size.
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
};

// 32 bits a pixel with colour masks; 10000 x 10000 makes the 400 MB file of
// the largest picture the reader takes. Channels of other widths than 8 bits
// take the reader longer.
inline void WriteSparseBitmap(const std::filesystem::path& path, int width, int height, ColourMasks masks = {})
{
    BitmapLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = 32;
    layout.compression = 3;
    layout.withPixels = false;
    std::string headers = MakeBitmap(layout);
    const std::uint64_t size =
        headers.size() + static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    detail::PutU32(headers, 2, static_cast<std::uint32_t>(size));
    detail::PutU32(headers, 14 + 40, masks.red);
    detail::PutU32(headers, 14 + 44, masks.green);
    detail::PutU32(headers, 14 + 48, masks.blue);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << headers;
    std::filesystem::resize_file(path, size);
}

} // namespace wallturn::test
