#pragma once
// Rows of a picture written into the size asked for as they arrive: an area
// average where a side shrinks, the nearest pixel where it grows (a small
// picture shows its pixels, not a blur). Holds the output and, while output
// rows are being summed, the sums of at most two of them, per byte of the
// source columns they use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/detail/row_sink.h"
#include "picture/detail/row_sums.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

class Resampler final : public RowSink {
public:
    // `source` is the picture's own size; `request.keep` lies within
    // `request.scaledTo` and is not empty. The output is the resampler's own
    // (Take), or else the keep's rows at `into`, which outlive it.
    Resampler(Size source, const Request& request, std::uint32_t* into = nullptr);

    bool Wants(int y) const override;
    void Row(int y, const std::uint32_t* argb) override;
    void ConstantRow(int y, std::uint32_t argb) override;
    void RowBgr(int y, const unsigned char* bgr, std::uint32_t* scratch, int width) override;
    void RowsBgr(int y, int step, int count, const unsigned char* bgr, std::size_t stride, std::uint32_t* scratch,
                 int width) override;

    // The output of its own; complete once every source row has arrived.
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
        explicit Band(std::size_t usedBytes) : whole(usedBytes) {}
        int row = -1; // output row within keep; -1 free
        std::uint32_t received = 0;
        // The rows wholly under it, each counted once: added as they come
        // in 16 bits, which hold RowSums::MostRows rows, and moved into
        // `wide` (made only for so steep a shrink) before more come.
        RowSums whole;
        std::vector<std::uint32_t> wide;
        // The rows partly under it, one across each of its edges, as they
        // are (made when the first comes), and their weights.
        std::array<std::vector<unsigned char>, 2> parts;
        std::array<std::uint32_t, 2> partWeights{};
        int partCount = 0;
        // The rows of one colour, weighted.
        std::array<std::uint32_t, 3> constant{};
    };

    // Adds the bytes of the used columns, `values`, to each kept column's
    // sums, weighted across the column and then by `factor`.
    template <typename Value>
    void AddColumnSums(const Value* values, std::uint64_t factor);
    void AddConstantToColumnSums(const std::array<std::uint32_t, 3>& weighted);
    // Writes the column sums as an output row, divided by what the weights
    // of a pixel add up to: `rowTotal` times the columns' own total.
    void WriteColumnSums(int outputRow, std::uint64_t rowTotal);
    // Writes the output rows whose nearest source row is `y`, given as the
    // bytes of its used columns, or as its pixels (only when not shrinking
    // along the row), or else as all `constant`.
    void WriteNearestRows(int y, const unsigned char* bgr, const std::uint32_t* argb, std::uint32_t constant);
    Band& BandFor(int outputRow);
    // How many of the rows `y`, `y + step`, ... (at most `most`) lie wholly
    // under the output row `y` lies under, setting `outputRow` (within
    // keep); 0 when `y` lies across two or outside the kept rows.
    int WholeRun(int y, int step, int most, int& outputRow) const;
    // Adds source row `y`, the bytes of the used columns or else all of
    // `constant`, to the output rows it lies under.
    void AddToBands(int y, const unsigned char* bgr, std::uint32_t constant);
    // Adds `count` rows, `stride` bytes apart, that lie wholly under output
    // row `outputRow` (within keep).
    void AddWholeRows(int outputRow, const unsigned char* bgr, std::size_t stride, int count);
    void Complete(Band& band);

    Size source_;
    Request request_;
    bool shrinkX_;
    bool shrinkY_;
    int firstColumn_ = 0; // the source columns any kept column uses
    int endColumn_ = 0;
    std::size_t usedBytes_ = 0; // their bytes in a row
    int firstWanted_ = 0;       // the source rows any kept row uses
    int endWanted_ = 0;
    std::vector<Column> columns_;     // per kept column
    std::vector<int> sourceRowOfRow_; // per kept row, when growing vertically
    std::vector<Band> bands_;
    std::vector<unsigned char> packed_;      // a row of words as bytes
    std::vector<std::uint16_t> byteSums_;   // a band's whole rows' sums, per byte
    std::vector<std::uint64_t> columnSums_; // an output row's weighted sums, per kept column and channel
    Pixels out_;               // its own output, unless given one
    std::uint32_t* rows_ = nullptr; // the output's first row
};

} // namespace wallturn::picture::detail
