#pragma once
// Rows of a picture written into the size asked for as they arrive: an area
// average where a side shrinks, the nearest pixel where it grows (a small
// picture shows its pixels, not a blur). Holds the output and, while output
// rows are being summed, the sums of at most two rows of source columns.
#include <cstdint>
#include <vector>

#include "picture/detail/row_sink.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

class Resampler final : public RowSink {
public:
    // `source` is the picture's own size; `request.keep` lies within
    // `request.scaledTo` and is not empty.
    Resampler(Size source, const Request& request);

    bool Wants(int y) const override;
    void Row(int y, const std::uint32_t* argb) override;
    void ConstantRow(int y, std::uint32_t argb) override;
    void RowBgr(int y, const unsigned char* bgr, std::uint32_t* scratch, int width) override;

    // The output; complete once every source row has arrived.
    Pixels Take();

private:
    // One output column: the source pixels it covers and how much of the
    // first and last of them count (in units of 1/outputWidth of a source
    // pixel; the ones between count outputWidth each).
    struct Column {
        int first = 0;
        int last = 0;
        std::uint32_t firstWeight = 0;
        std::uint32_t lastWeight = 0;
    };
    // The weighted sums of the source rows under one output row so far, per
    // source column and channel, and of the rows of one colour apart.
    struct Band {
        int row = -1; // output row within keep; -1 free
        std::uint32_t received = 0;
        std::vector<std::uint32_t> sums;  // of the rows wholly under it, each counted once
        std::vector<std::uint32_t> edges; // of the rows partly under it, weighted
        std::uint32_t constant[4] = {};
    };

    template <typename Value>
    void WriteColumns(int outputRow, Value value, std::uint64_t rowTotal);
    void WriteNearestRows(int y, const std::uint32_t* argb, std::uint32_t constant);
    Band& BandFor(int outputRow);
    // Adds source row `y` to the output rows it lies under: `add(sums,
    // weight)` adds its pixels, times weight, to one of a band's sums, or
    // it is `constant`.
    template <typename Add>
    void AddToBands(int y, Add add, std::uint32_t constant);

    Size source_;
    Request request_;
    bool shrinkX_;
    bool shrinkY_;
    int firstColumn_ = 0; // the source columns any kept column uses
    int endColumn_ = 0;
    std::vector<Column> columns_;     // per kept column
    std::vector<int> sourceRowOfRow_; // per kept row, when growing vertically
    std::vector<Band> bands_;
    std::vector<std::uint64_t> sums_; // one output row, 4 channels a pixel
    Pixels out_;
};

} // namespace wallturn::picture::detail
