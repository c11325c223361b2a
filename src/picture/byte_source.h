#pragma once
// The bytes of an opened picture file, read where the reader asks.
#include <cstddef>
#include <cstdint>
#include <span>

namespace wallturn::picture {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The size measured when the file was opened; nothing beyond it is read.
    virtual std::uint64_t Size() const = 0;
    // Copies the bytes from `offset` on into `into` and returns how many it
    // copied: fewer at the end of the file or when reading fails. Two
    // threads may read at once (a large picture is read in halves).
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) = 0;
};

} // namespace wallturn::picture
