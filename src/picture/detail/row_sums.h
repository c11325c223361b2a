#pragma once
// Rows of bytes added up position by position, each sum in 16 bits: the one
// loop every byte of a large shrunk picture passes through.
//
// Two bytes are added at a time as one 16-bit word of the machine. The sum
// of the words carries the low bytes' overflow into the high byte and wraps
// at 2^16; beside it the high bytes are summed on their own (the word
// shifted down), so that the low bytes' sum is the difference, exact while
// it fits 16 bits. That is an add and a shift a word where widening each
// byte takes two unpacks and two adds: the same sums in three quarters of
// the time (1.8 ms instead of 2.3 ms for 72 MB, measured). The rows are
// added four at a time, a strip of the row at a time, so that each sum is
// loaded and stored once for all four and the strip's sums stay in the
// first-level cache; plain enough for the compiler to add many at once.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wallturn::picture::detail {

class RowSums {
public:
    // Rows whose bytes 16 bits hold summed: 257 x 255 = 65535.
    static constexpr int MostRows = 65535 / 255;

    explicit RowSums(std::size_t length) : words_(length / 2), highs_(length / 2), length_(length) {}

    // The next rows added replace the sums instead of adding to them.
    void Clear()
    {
        odd_ = 0;
        rows_ = 0;
    }

    // The rows added since the sums were cleared.
    int Rows() const { return rows_; }

    // Adds `count` rows of the length's bytes, `stride` bytes apart; at most
    // MostRows in all before the sums are cleared.
    void Add(const unsigned char* rows, std::size_t stride, int count)
    {
        if (count <= 0) return;
        const bool cleared = rows_ == 0;
        rows_ += count;
        const std::size_t words = words_.size();
        for (std::size_t start = 0; start < words; start += StripWords) {
            const std::size_t end = std::min(words, start + StripWords);
            const unsigned char* row = rows;
            bool replace = cleared;
            for (int left = count; left > 0; replace = false) {
                const int now = std::min(left, 4);
                AddStrip(now, replace, row, stride, start, end);
                left -= now;
                row += static_cast<std::size_t>(now) * stride;
            }
        }
        if (length_ % 2 != 0)
            for (int r = 0; r < count; ++r)
                odd_ = static_cast<std::uint16_t>(odd_ + rows[static_cast<std::size_t>(r) * stride + length_ - 1]);
    }

    // Each byte position's sum, into `sums` (the length's values).
    void Get(std::uint16_t* sums) const
    {
        static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
        // Where in the word the byte that comes first lies.
        constexpr bool firstLow = std::endian::native == std::endian::little;
        if (rows_ == 0) {
            std::fill_n(sums, length_, std::uint16_t{0});
            return;
        }
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::uint16_t high = highs_[i];
            const auto low = static_cast<std::uint16_t>(words_[i] - (high << 8));
            sums[2 * i] = firstLow ? low : high;
            sums[2 * i + 1] = firstLow ? high : low;
        }
        if (length_ % 2 != 0) sums[length_ - 1] = odd_;
    }

private:
    // 4 KiB of each kind of sum.
    static constexpr std::size_t StripWords = 2048;

    // Adds `rows` rows (1 to 4) to the sums from word `start` to `end`, or
    // writes them there when `replace` is set.
    void AddStrip(int rows, bool replace, const unsigned char* row, std::size_t stride, std::size_t start, std::size_t end)
    {
        switch (rows * 2 + (replace ? 1 : 0)) {
        case 9: AddStrip<4, true>(row, stride, start, end); break;
        case 8: AddStrip<4, false>(row, stride, start, end); break;
        case 7: AddStrip<3, true>(row, stride, start, end); break;
        case 6: AddStrip<3, false>(row, stride, start, end); break;
        case 5: AddStrip<2, true>(row, stride, start, end); break;
        case 4: AddStrip<2, false>(row, stride, start, end); break;
        case 3: AddStrip<1, true>(row, stride, start, end); break;
        default: AddStrip<1, false>(row, stride, start, end); break;
        }
    }

    template <int Rows, bool Replace>
    void AddStrip(const unsigned char* row, std::size_t stride, std::size_t start, std::size_t end)
    {
        std::uint16_t* words = words_.data();
        std::uint16_t* highs = highs_.data();
        for (std::size_t i = start; i < end; ++i) {
            std::uint16_t wordSum = 0;
            std::uint16_t highSum = 0;
            for (int r = 0; r < Rows; ++r) {
                std::uint16_t word;
                std::memcpy(&word, row + static_cast<std::size_t>(r) * stride + 2 * i, sizeof word);
                wordSum = static_cast<std::uint16_t>(wordSum + word);
                highSum = static_cast<std::uint16_t>(highSum + (word >> 8));
            }
            words[i] = Replace ? wordSum : static_cast<std::uint16_t>(words[i] + wordSum);
            highs[i] = Replace ? highSum : static_cast<std::uint16_t>(highs[i] + highSum);
        }
    }

    std::vector<std::uint16_t> words_; // per pair of bytes, wrapping at 2^16
    std::vector<std::uint16_t> highs_; // per pair of bytes
    std::uint16_t odd_ = 0;            // the last byte, when the length is odd
    std::size_t length_;
    int rows_ = 0;
};

} // namespace wallturn::picture::detail
