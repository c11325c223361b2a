#include "platform/common/bitmap_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace wallturn::platform {
namespace {

constexpr std::uint32_t HeadersSize = 14 + 40;

void PutLittle(std::vector<char>& into, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) into.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The file header and the 40-byte info header of an uncompressed 24-bit
// picture stored bottom row first: the form every bitmap reader knows.
std::vector<char> Headers(int width, int height, std::uint32_t rowBytes)
{
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<char> headers{'B', 'M'};
    PutLittle(headers, HeadersSize + pixelBytes, 4);
    PutLittle(headers, 0, 4);
    PutLittle(headers, HeadersSize, 4);
    PutLittle(headers, 40, 4);
    PutLittle(headers, static_cast<std::uint32_t>(width), 4);
    PutLittle(headers, static_cast<std::uint32_t>(height), 4);
    PutLittle(headers, 1, 2);  // planes
    PutLittle(headers, 24, 2); // bits a pixel
    PutLittle(headers, 0, 4);  // no compression
    PutLittle(headers, pixelBytes, 4);
    PutLittle(headers, 2835, 4); // 72 dots an inch, as most writers say
    PutLittle(headers, 2835, 4);
    PutLittle(headers, 0, 4);
    PutLittle(headers, 0, 4);
    return headers;
}

std::string Why(const std::string& step)
{
    const int code = errno;
    return code != 0 ? step + ": " + std::strerror(code) : step;
}

} // namespace

void WriteBitmapFile(const picture::Pixels& pixels, const std::filesystem::path& path)
{
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error(path.string() + ": the picture for the desktop cannot be written (" + why + ")");
    };
    if (pixels.width < 1 || pixels.height < 1
        || pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        fail("no pixels");
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(pixels.width) * 3 + 3) & ~3u;

    std::filesystem::path scratch = path;
    scratch += ".part";
    std::string failure;
    {
        errno = 0;
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        if (!out) fail(Why("cannot be created"));
        const std::vector<char> headers = Headers(pixels.width, pixels.height, rowBytes);
        out.write(headers.data(), static_cast<std::streamsize>(headers.size()));
        std::vector<char> row(rowBytes, 0);
        for (int y = pixels.height - 1; y >= 0 && out; --y) {
            const std::uint32_t* from = pixels.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width);
            for (int x = 0; x < pixels.width; ++x) {
                row[3 * x] = static_cast<char>(from[x] & 0xFF);
                row[3 * x + 1] = static_cast<char>((from[x] >> 8) & 0xFF);
                row[3 * x + 2] = static_cast<char>((from[x] >> 16) & 0xFF);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        // A full disk shows as late as the last buffer's write.
        errno = 0;
        out.close();
        if (!out) failure = Why("writing failed");
    }
    std::error_code error;
    if (failure.empty()) {
        std::filesystem::rename(scratch, path, error);
        if (!error) return;
        failure = "cannot replace the file: " + error.message();
    }
    std::filesystem::remove(scratch, error);
    fail(failure);
}

} // namespace wallturn::platform
