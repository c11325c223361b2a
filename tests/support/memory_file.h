/*
 * Serves the bytes of a string as a source that can be read at any offset.
 */
#pragma once
// A picture file held in memory, for the picture reader.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "picture/byte_source.h"

namespace wallturn::test {

class MemoryFile final : public picture::ByteSource {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (offset >= bytes_.size()) return 0;
        // A read across the end is cut short: with 10 bytes, offset 8 and room for 4, it copies 2.
        // The check above keeps the subtraction from wrapping.
        const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - static_cast<std::size_t>(offset));
        std::copy_n(bytes_.data() + offset, count, into.data());
        return count;
    }

private:
    std::string bytes_;
};

} // namespace wallturn::test
