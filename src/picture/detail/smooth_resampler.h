#pragma once
// Rows of a picture written into the size asked for where a side grows and
// the caller wants it smooth: bilinear along a side that grows (each output
// pixel between the two source pixels nearest its centre), an area average
// along a side that shrinks. Holds the output, the last two source rows
// resampled along the row where it grows downwards, or else the sums of the
// output rows still open (at most two).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/detail/row_sink.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

class SmoothResampler final : public RowSink {
public:
    // As Resampler: `request.keep` lies within `request.scaledTo` and is not
    // empty; the output is its own (Take) or the keep's rows at `into`.
    SmoothResampler(Size source, const Request& request, std::uint32_t* into = nullptr);

    bool Wants(int y) const override;
    void Row(int y, const std::uint32_t* argb) override;
    void ConstantRow(int y, std::uint32_t argb) override;

    Pixels Take();

private:
    // A source pixel (or row) and its share of one output pixel (or row).
    struct Tap {
        int source = 0;
        float weight = 0;
    };
    // Per output pixel (or row), its taps: taps[first[i]] .. taps[first[i + 1]].
    struct Filter {
        std::vector<int> first;
        std::vector<Tap> taps;
    };
    static Filter MakeFilter(int sourceSide, int scaledSide, int from, int count);

    // The source row, resampled along the row, into `line` (blue, green and
    // red per kept column).
    void AlongRow(const std::uint32_t* argb, std::uint32_t constant, std::vector<float>& line) const;
    void Arrive(int y, const std::uint32_t* argb, std::uint32_t constant);
    void Write(int outputRow, const float* line);

    struct Open {
        int row = -1; // output row within keep; -1 free
        int missing = 0;
        std::vector<float> sums;
    };
    Open& OpenFor(int outputRow);

    Size source_;
    Request request_;
    bool growY_;
    Filter columns_;
    Filter rows_;
    int firstWanted_ = 0;
    int endWanted_ = 0;
    // Per wanted source row, the output rows (within keep) it is a tap of,
    // with the tap's index.
    std::vector<std::vector<std::pair<int, std::size_t>>> usedBy_;
    std::vector<float> line_;
    std::vector<float> along_; // shrinking downwards: the row that came
    // Growing downwards: the last two source rows along the row, and which.
    std::vector<float> kept_[2];
    int keptRow_[2] = {-1, -1};
    std::vector<Open> open_;
    Pixels out_;
    std::uint32_t* pixels_ = nullptr;
};

// Whether `request` of a picture of `source` needs the smooth resampler.
bool WantsSmooth(Size source, const Request& request);

} // namespace wallturn::picture::detail
