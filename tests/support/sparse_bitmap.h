#pragma once
// A very large bitmap made in no time and on no disk: its headers are
// written and the file is then extended to its full size, which leaves the
// pixels a hole the system reads as zeros. Reading it costs what reading a
// real file of its size from the cache costs, so it stands for the large
// picture a user may have current.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace wallturn::test {

// 32 bits a pixel with colour masks and an alpha mask (a version 5 header):
// every pixel reads as transparent black.
inline std::uint64_t WriteSparseBitmap(const std::filesystem::path& path, std::uint32_t width = 10000,
                                       std::uint32_t height = 10000)
{
    constexpr std::uint32_t HeaderSize = 124;
    constexpr std::uint32_t PixelsAt = 14 + HeaderSize;
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * 4;
    const std::uint64_t fileSize = PixelsAt + pixelBytes;
    std::string head(PixelsAt, '\0');
    const auto put = [&head](std::size_t at, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) head[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    head[0] = 'B';
    head[1] = 'M';
    put(2, fileSize, 4);
    put(10, PixelsAt, 4);
    put(14, HeaderSize, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);  // planes
    put(28, 32, 2); // bits a pixel
    put(30, 3, 4);  // colour masks
    put(34, pixelBytes, 4);
    put(54, 0x00FF0000, 4);
    put(58, 0x0000FF00, 4);
    put(62, 0x000000FF, 4);
    put(66, 0xFF000000, 4);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(head.data(), static_cast<std::streamsize>(head.size()));
    std::filesystem::resize_file(path, fileSize);
    return fileSize;
}

} // namespace wallturn::test
