#include "platform/common/bitmap_file.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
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

// Where the screen's size cannot be asked: a 4K screen's, so that the
// bitmap shows no less than the picture on any common screen.
constexpr picture::Size FallbackScreen{3840, 2160};

} // namespace

picture::Request WrittenRequest(picture::Size own, Placement placement, std::optional<picture::Size> screen)
{
    const picture::Size box = screen && screen->width > 0 && screen->height > 0 ? *screen : FallbackScreen;
    switch (placement) {
    case Placement::Tiled:
        // A tile repeats whole.
        return picture::WholeAt(own);
    case Placement::Centred: {
        // Only the middle part that the screen holds is ever seen.
        const int width = std::min(own.width, box.width);
        const int height = std::min(own.height, box.height);
        return {own, {(own.width - width) / 2, (own.height - height) / 2, width, height}};
    }
    case Placement::Stretched:
    case Placement::Fit:
    case Placement::Fill:
    case Placement::Span: break;
    }
    // Scaled by the desktop: as large as it covers the screen, its
    // proportions kept, so that whichever way the desktop scales it the
    // screen shows as many of its pixels as from the picture itself.
    const double scale = std::max(static_cast<double>(box.width) / own.width, static_cast<double>(box.height) / own.height);
    if (scale >= 1) return picture::WholeAt(own);
    const auto side = [scale](int length) { return std::max(1, static_cast<int>(std::lround(length * scale))); };
    return picture::WholeAt({side(own.width), side(own.height)});
}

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

std::filesystem::path WriteTakingTurns(const picture::Pixels& pixels, const std::filesystem::path& folder)
{
    const std::filesystem::path first = folder / "wallpaper-1.bmp";
    const std::filesystem::path second = folder / "wallpaper-2.bmp";
    // A file's time is coarse (changes made in one clock tick share it), so
    // the name written last is remembered; the times decide only the first
    // change a process makes: a missing name, else the older.
    static std::mutex mutex;
    static std::filesystem::path last;
    const std::lock_guard lock(mutex);
    std::filesystem::path next;
    if (last == first || last == second) {
        next = last == first ? second : first;
    } else {
        std::error_code error;
        const auto firstTime = std::filesystem::last_write_time(first, error);
        const bool hasFirst = !error;
        const auto secondTime = std::filesystem::last_write_time(second, error);
        const bool hasSecond = !error;
        next = !hasFirst ? first : !hasSecond ? second : secondTime < firstTime ? second : first;
    }
    WriteBitmapFile(pixels, next);
    return last = next;
}

} // namespace wallturn::platform
