#pragma once
// Run-length bitmaps built byte by byte for the reader's bounds: whole files
// with a four-grey colour table, and the long runs of deltas that move a
// row's position further right than an int can count.
#include <cstdint>
#include <string>

namespace wallturn::test {

// 0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF: index 3 is white.
inline std::string RunLengthBitmap(int bits, int width, int height, const std::string& data)
{
    const std::uint32_t tableAt = 14 + 40;
    const std::uint32_t pixelsAt = tableAt + 4 * 4;
    std::string bytes(pixelsAt, '\0');
    const auto put = [&bytes](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<std::uint32_t>(pixelsAt + data.size()), 4);
    put(10, pixelsAt, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    put(30, bits == 8 ? 1 : 2, 4); // 8- or 4-bit run lengths
    put(46, 4, 4);
    for (std::uint32_t i = 0; i < 4; ++i) put(tableAt + 4 * i, 0x555555 * i, 4);
    return bytes + data;
}

// Deltas of 255 to the right and none down, enough of them (8.5 million,
// 34 MB) to carry a position counted in an int past 2^31: 255 x 8,421,505
// is the first count beyond INT_MAX.
constexpr int DeltasPastTheIntRange = 8'500'000;

inline std::string DeltasRight(int count)
{
    std::string deltas(4 * static_cast<std::size_t>(count), '\0');
    for (std::size_t at = 0; at < deltas.size(); at += 4) {
        deltas[at + 1] = '\x02';
        deltas[at + 2] = '\xFF';
    }
    return deltas;
}

} // namespace wallturn::test
