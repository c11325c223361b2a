#pragma once
// What the picture fuzz targets share: the input as a file, the check that
// aborts (a finding), and the part of a picture a screen shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture/picture.h"

namespace wallturn::fuzz {

class InputFile final : public picture::ByteSource {
public:
    InputFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (offset >= size_) return 0;
        const std::size_t count = std::min<std::size_t>(into.size(), size_ - static_cast<std::size_t>(offset));
        std::copy_n(data_ + offset, count, into.data());
        return count;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

inline void Require(bool condition)
{
    if (!condition) std::abort();
}

// The part of the picture a 1920 x 1080 screen shows at its own size: all
// of a small one, the middle of a large one.
inline picture::Request ScreenPart(picture::Size own)
{
    const int width = std::min(own.width, 1920);
    const int height = std::min(own.height, 1080);
    return {own, {(own.width - width) / 2, (own.height - height) / 2, width, height}};
}

} // namespace wallturn::fuzz
