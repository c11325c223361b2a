#pragma once
// Rows of a picture written into the size asked for as they arrive: an area
// average where a side shrinks, the nearest pixel where it grows (a small
// picture shows its pixels, not a blur). Holds the output and, while output
// rows are being summed, the sums of at most two of them, per byte of the
// source columns they use.
#include <array>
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
    // The source rows under one output row so far, as blue, green and red
    // bytes of the source columns the kept columns use.
    struct Band {
        int row = -1; // output row within keep; -1 free
        std::uint32_t received = 0;
        // The rows wholly under it, each counted once: added as they come
        // in 16 bits, which hold WholeRowsAtOnce rows, and moved into
        // `wide` (made only for so steep a shrink) before more come.
        std::vector<std::uint16_t> whole;
        int wholeRows = 0;
        std::vector<std::uint32_t> wide;
        // The rows partly under it, one across each of its edges, as they
        // are, and their weights.
        std::array<std::vector<unsigned char>, 2> parts;
        std::array<std::uint32_t, 2> partWeights{};
        int partCount = 0;
        // The rows of one colour, weighted.
        std::array<std::uint32_t, 3> constant{};
    };

    template <typename Value>
    void WriteColumns(int outputRow, Value value, std::uint64_t rowTotal);
    void WriteNearestRows(int y, const std::uint32_t* argb, std::uint32_t constant);
    Band& BandFor(int outputRow);
    // Adds source row `y`, the bytes of the used columns or else all of
    // `constant`, to the output rows it lies under.
    void AddToBands(int y, const unsigned char* bgr, std::uint32_t constant);
    void AddWhole(Band& band, const unsigned char* bgr);
    void Complete(Band& band);

    Size source_;
    Request request_;
    bool shrinkX_;
    bool shrinkY_;
    int firstColumn_ = 0; // the source columns any kept column uses
    int endColumn_ = 0;
    std::vector<Column> columns_;     // per kept column
    std::vector<int> sourceRowOfRow_; // per kept row, when growing vertically
    std::vector<Band> bands_;
    std::vector<unsigned char> packed_; // a row of words as bytes, when shrinking vertically
    std::vector<std::uint32_t> totals_; // a complete band's weighted sums, per byte
    Pixels out_;
};

} // namespace wallturn::picture::detail
