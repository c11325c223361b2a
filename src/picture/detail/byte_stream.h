#pragma once
// A file read front to back in large pieces, so that a row or a byte of a
// run costs no system call of its own.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "picture/byte_source.h"

namespace wallturn::picture::detail {

// Room for one piece of a file, the piece's bytes at its start. It starts on
// a page, as the file's pages in the system's cache do: on some processors
// the system copies a file several times slower into memory that starts 8
// or 16 bytes past a 64-byte line (26 ms instead of 5 ms for 72 MB, measured
// on one), and a plain allocation of this size often starts just there. The
// page is found within a plain allocation a page larger, which the C
// library takes from memory it keeps, where an aligned one it would map
// afresh (and the system clear) for every picture.
class Piece {
public:
    static constexpr std::size_t Capacity = 256 * 1024;

    const unsigned char* Data() const { return start_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // All of the room (made at the first call), to read a piece into;
    // Keep then says how much of it was read.
    std::span<unsigned char> Room()
    {
        if (!start_) {
            bytes_.resize(Capacity + Alignment);
            void* start = bytes_.data();
            std::size_t space = bytes_.size();
            start_ = static_cast<unsigned char*>(std::align(Alignment, Capacity, start, space));
        }
        return {start_, Capacity};
    }
    void Keep(std::size_t count) { size_ = count; }

private:
    static constexpr std::size_t Alignment = 4096;
    std::vector<unsigned char> bytes_;
    unsigned char* start_ = nullptr;
    std::size_t size_ = 0;
};

class ByteStream {
public:
    // Each piece read holds whole `unit`s of the file from `from` on (as
    // many as fit), so that rows of that size never lie across two pieces.
    ByteStream(ByteSource& file, std::uint64_t from, std::size_t unit = 1)
        : file_(file), next_(from), pieceSize_(unit <= Piece::Capacity ? Piece::Capacity / unit * unit : Piece::Capacity)
    {
    }

    // The next byte, or -1 at the end of the file.
    int Byte()
    {
        if (at_ == buffer_.Size() && !Refill()) return -1;
        return buffer_.Data()[at_++];
    }

    // Fills `into` as far as the file goes and returns how much it filled.
    std::size_t Read(std::span<unsigned char> into)
    {
        std::size_t copied = 0;
        while (copied < into.size()) {
            if (at_ == buffer_.Size() && !Refill()) break;
            const std::size_t piece = std::min(into.size() - copied, buffer_.Size() - at_);
            std::copy_n(buffer_.Data() + at_, piece, into.data() + copied);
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
        if (at_ == buffer_.Size()) Refill();
        if (buffer_.Size() - at_ >= spare.size()) {
            const std::span<const unsigned char> inPlace(buffer_.Data() + at_, spare.size());
            at_ += spare.size();
            return inPlace;
        }
        return spare.first(Read(spare));
    }

    // As many whole `unit`s of the next bytes as lie in the stream's buffer,
    // at most `most` of them, where they lie (no copy); the buffer is
    // refilled first when it is used up. None when the next unit lies
    // across the buffer's end: Next then gives it.
    std::span<const unsigned char> NextWhole(std::size_t unit, std::size_t most)
    {
        if (at_ == buffer_.Size()) Refill();
        const std::size_t count = std::min(most, (buffer_.Size() - at_) / unit);
        const std::span<const unsigned char> inPlace(buffer_.Data() + at_, count * unit);
        at_ += count * unit;
        return inPlace;
    }

    void Skip(std::uint64_t count)
    {
        const std::uint64_t buffered = buffer_.Size() - at_;
        if (count <= buffered) {
            at_ += static_cast<std::size_t>(count);
            return;
        }
        next_ += count - buffered;
        at_ = buffer_.Size();
    }

private:
    bool Refill()
    {
        buffer_.Keep(file_.ReadAt(next_, buffer_.Room().first(pieceSize_)));
        next_ += buffer_.Size();
        at_ = 0;
        return !buffer_.Empty();
    }

    ByteSource& file_;
    std::uint64_t next_; // where the piece after the buffer's starts
    std::size_t pieceSize_;
    Piece buffer_;
    std::size_t at_ = 0;
};

} // namespace wallturn::picture::detail
