#pragma once
// A file read front to back in large pieces, so that a row or a byte of a
// run costs no system call of its own.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/byte_source.h"

namespace wallturn::picture::detail {

class ByteStream {
public:
    ByteStream(ByteSource& file, std::uint64_t from) : file_(file), next_(from) {}

    // The next byte, or -1 at the end of the file.
    int Byte()
    {
        if (at_ == buffer_.size() && !Refill()) return -1;
        return buffer_[at_++];
    }

    // Fills `into` as far as the file goes and returns how much it filled.
    std::size_t Read(std::span<unsigned char> into)
    {
        std::size_t copied = 0;
        while (copied < into.size()) {
            if (at_ == buffer_.size() && !Refill()) break;
            const std::size_t piece = std::min(into.size() - copied, buffer_.size() - at_);
            std::copy_n(buffer_.data() + at_, piece, into.data() + copied);
            at_ += piece;
            copied += piece;
        }
        return copied;
    }

    // The next `count` bytes where they lie in the stream's own buffer when
    // they do (no copy), or copied into `spare`, as far as the file goes;
    // returns where they are and how many there are.
    std::span<const unsigned char> Next(std::span<unsigned char> spare)
    {
        if (at_ == buffer_.size()) Refill();
        if (buffer_.size() - at_ >= spare.size()) {
            const std::span<const unsigned char> inPlace(buffer_.data() + at_, spare.size());
            at_ += spare.size();
            return inPlace;
        }
        return spare.first(Read(spare));
    }

    void Skip(std::uint64_t count)
    {
        const std::uint64_t buffered = buffer_.size() - at_;
        if (count <= buffered) {
            at_ += static_cast<std::size_t>(count);
            return;
        }
        next_ += count - buffered;
        at_ = buffer_.size();
    }

private:
    static constexpr std::size_t PieceSize = 256 * 1024;

    bool Refill()
    {
        buffer_.resize(PieceSize);
        const std::size_t got = file_.ReadAt(next_, buffer_);
        buffer_.resize(got);
        next_ += got;
        at_ = 0;
        return got > 0;
    }

    ByteSource& file_;
    std::uint64_t next_;
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;
};

} // namespace wallturn::picture::detail
