#pragma once
// Rows of a picture written into the size asked for as they arrive: an area
// average where a side shrinks, the nearest pixel where it grows (a small
// picture shows its pixels, not a blur). Holds the output and, while a
// shrunk output row is being summed, at most a few rows of sums.
#include <cstdint>
#include <vector>

#include "picture/detail/row_sink.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

class Resampler final : public RowSink {
public:
    // `source` is the picture's own size; `request.keep` lies within
    // `request.scaledTo` and is not empty.
    Resampler(Size source, const Request& request, bool hasAlpha);

    bool Wants(int y) const override;
    void Row(int y, const std::uint32_t* argb) override;
    void ConstantRow(int y, std::uint32_t argb) override;

    // The output; complete once every source row has arrived.
    Pixels Take();

private:
    // One output column: the source pixels it covers and how much of the
    // first and last of them (in units of 1/outputWidth of a source pixel).
    struct Column {
        int first = 0;
        int last = 0;
        std::uint32_t firstWeight = 0;
        std::uint32_t lastWeight = 0;
    };
    struct OpenRow {
        int row = -1; // output row within keep; -1 free
        std::uint64_t received = 0;
        std::vector<std::uint64_t> sums;
    };

    void SumRow(const std::uint32_t* argb);
    void SumConstant(std::uint32_t argb);
    void Spread(int y);
    template <typename Sum>
    void WriteRow(int outputRow, const Sum* sums, std::uint64_t total);
    OpenRow& Open(int outputRow);

    Size source_;
    Request request_;
    bool shrinkX_;
    bool shrinkY_;
    std::vector<Column> columns_;      // per kept column
    std::vector<int> sourceRowOfRow_;  // per kept row, when growing vertically
    std::vector<std::uint32_t> rowSums_; // 4 channels per kept column
    std::vector<OpenRow> open_;
    Pixels out_;
};

} // namespace wallturn::picture::detail
