/*
 * Filters a picture's rows into the size asked for, in floating point, first along each row and
 * then down the columns. The constructor works out the weights for both directions and, for each
 * source row, which output rows it feeds. Each wanted row then passes through AlongRow into a line
 * of output width, and Arrive either pairs that line with its kept neighbour or adds it to running
 * sums. An output row is written once, when its last source row has come, so source rows must each
 * arrive once and in order, from the top or the bottom.
 */
#include "picture/detail/smooth_resampler.h"

#include <algorithm>
#include <cmath>

namespace wallturn::picture::detail {
namespace {

// Blue, green and red in that order; alpha is not filtered, and Write sets it to opaque.
constexpr int Channels = 3;

// Rounds to nearest, since the cast truncates: 99.6 becomes 100.1 and then 100. The clamp keeps a
// sum that rounding pushed just past 255 from spilling into the next channel.
std::uint32_t ToByte(float value)
{
    return static_cast<std::uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

} // namespace

// One growing side is enough, so the other may shrink; that is why MakeFilter and Arrive handle
// both directions.
bool WantsSmooth(Size source, const Request& request)
{
    return request.enlarging == Enlarging::Bilinear
        && (request.scaledTo.width > source.width || request.scaledTo.height > source.height);
}

SmoothResampler::Filter SmoothResampler::MakeFilter(int sourceSide, int scaledSide, int from, int count)
{
    Filter filter;
    filter.first.reserve(static_cast<std::size_t>(count) + 1);
    const double ratio = static_cast<double>(sourceSide) / scaledSide;
    for (int k = 0; k < count; ++k) {
        filter.first.push_back(static_cast<int>(filter.taps.size()));
        // Counted in the whole scaled picture, not within the keep, so pictures made in separate
        // parts get the same weights as one made whole.
        const double i = static_cast<double>(from) + k;
        if (scaledSide >= sourceSide) {
            // The output pixel's centre in the source's pixels, between the
            // centres of two of them; at the edges, the edge pixel alone.
            const double centre = (i + 0.5) * ratio - 0.5;
            const double below = std::floor(centre);
            const auto fraction = static_cast<float>(centre - below);
            const int left = std::clamp(static_cast<int>(below), 0, sourceSide - 1);
            const int right = std::clamp(static_cast<int>(below) + 1, 0, sourceSide - 1);
            if (left == right || fraction == 0.0f) {
                filter.taps.push_back({left, 1.0f});
            } else {
                filter.taps.push_back({left, 1.0f - fraction});
                filter.taps.push_back({right, fraction});
            }
        } else {
            // The source pixels under [i, i + 1) of the output, each by how
            // much of it lies there.
            const double begin = i * ratio;
            const double end = (i + 1) * ratio;
            // A pixel that starts exactly at `end` is left out: an end of 5 gives 4.
            const int last = std::min(sourceSide - 1, static_cast<int>(std::ceil(end)) - 1);
            for (int x = static_cast<int>(begin); x <= last; ++x) {
                const double share = std::min<double>(end, x + 1) - std::max<double>(begin, x);
                if (share > 0) filter.taps.push_back({x, static_cast<float>(share / ratio)});
            }
        }
    }
    // A closing entry, so that the last pixel's taps have an end too.
    filter.first.push_back(static_cast<int>(filter.taps.size()));
    return filter;
}

SmoothResampler::SmoothResampler(Size source, const Request& request, std::uint32_t* into)
    : source_(source), request_(request), growY_(request.scaledTo.height >= source.height),
      columns_(MakeFilter(source.width, request.scaledTo.width, request.keep.x, request.keep.width)),
      rows_(MakeFilter(source.height, request.scaledTo.height, request.keep.y, request.keep.height))
{
    // Relies on a keep that is not empty; otherwise there is no first tap.
    firstWanted_ = rows_.taps.front().source;
    endWanted_ = firstWanted_;
    for (const Tap& tap : rows_.taps) {
        firstWanted_ = std::min(firstWanted_, tap.source);
        endWanted_ = std::max(endWanted_, tap.source + 1);
    }
    // The row filter turned round: for each source row, the output rows it feeds and the tap that
    // holds its weight.
    usedBy_.resize(static_cast<std::size_t>(endWanted_ - firstWanted_));
    for (int k = 0; k < request.keep.height; ++k)
        for (int t = rows_.first[static_cast<std::size_t>(k)]; t < rows_.first[static_cast<std::size_t>(k) + 1]; ++t)
            usedBy_[static_cast<std::size_t>(rows_.taps[static_cast<std::size_t>(t)].source - firstWanted_)].emplace_back(
                k, static_cast<std::size_t>(t));
    const std::size_t lineSize = static_cast<std::size_t>(request.keep.width) * Channels;
    // Its size is also the line length that AlongRow and OpenFor go by.
    line_.resize(lineSize);
    pixels_ = OutputPixels(out_, request.keep.width, request.keep.height, into);
}

bool SmoothResampler::Wants(int y) const { return y >= firstWanted_ && y < endWanted_; }

void SmoothResampler::Row(int y, const std::uint32_t* argb)
{
    if (Wants(y)) Arrive(y, argb, 0);
}

void SmoothResampler::ConstantRow(int y, std::uint32_t argb)
{
    if (Wants(y)) Arrive(y, nullptr, argb);
}

// Leaves the sums unrounded, so that rounding happens once, in Write. Without `argb`, every tap
// reads `constant`.
void SmoothResampler::AlongRow(const std::uint32_t* argb, std::uint32_t constant, std::vector<float>& line) const
{
    line.resize(line_.size());
    float* to = line.data();
    const std::size_t columns = columns_.first.size() - 1;
    for (std::size_t k = 0; k < columns; ++k, to += Channels) {
        float blue = 0;
        float green = 0;
        float red = 0;
        for (int t = columns_.first[k]; t < columns_.first[k + 1]; ++t) {
            const Tap& tap = columns_.taps[static_cast<std::size_t>(t)];
            const std::uint32_t p = argb ? argb[tap.source] : constant;
            blue += tap.weight * static_cast<float>(p & 0xFF);
            green += tap.weight * static_cast<float>(p >> 8 & 0xFF);
            red += tap.weight * static_cast<float>(p >> 16 & 0xFF);
        }
        to[0] = blue;
        to[1] = green;
        to[2] = red;
    }
}

void SmoothResampler::Arrive(int y, const std::uint32_t* argb, std::uint32_t constant)
{
    const auto& users = usedBy_[static_cast<std::size_t>(y - firstWanted_)];
    if (growY_) {
        // Every output row lies between two neighbouring source rows (or on
        // one): it is written once the second of them arrives, whichever
        // way the rows come.
        const int slot = keptRow_[0] == -1 || (keptRow_[1] != -1 && std::abs(keptRow_[0] - y) > std::abs(keptRow_[1] - y)) ? 0 : 1;
        AlongRow(argb, constant, kept_[slot]);
        keptRow_[slot] = y;
        for (const auto& [row, tap] : users) {
            const int first = rows_.first[static_cast<std::size_t>(row)];
            const int end = rows_.first[static_cast<std::size_t>(row) + 1];
            // Two are enough: growY_ is the same condition under which MakeFilter gives at most
            // two taps.
            const float* lines[2] = {nullptr, nullptr};
            bool complete = true;
            for (int t = first; t < end; ++t) {
                const int wanted = rows_.taps[static_cast<std::size_t>(t)].source;
                const int found = keptRow_[0] == wanted ? 0 : keptRow_[1] == wanted ? 1 : -1;
                if (found < 0) complete = false;
                else lines[t - first] = kept_[found].data();
            }
            // The other neighbour is still to come, and its arrival visits this output row again.
            if (!complete) continue;
            for (std::size_t i = 0; i < line_.size(); ++i) {
                float value = 0;
                for (int t = first; t < end; ++t) value += rows_.taps[static_cast<std::size_t>(t)].weight * lines[t - first][i];
                line_[i] = value;
            }
            Write(row, line_.data());
        }
        return;
    }
    // Shrinking downwards: each source row adds to the output rows it lies
    // under, which are written once their last row has come.
    AlongRow(argb, constant, along_);
    for (const auto& [row, tap] : users) {
        Open& open = OpenFor(row);
        const float weight = rows_.taps[tap].weight;
        for (std::size_t i = 0; i < along_.size(); ++i) open.sums[i] += weight * along_[i];
        // Counts source rows, not weight, so completion does not depend on how the floats round.
        if (--open.missing == 0) {
            Write(row, open.sums.data());
            open.row = -1;
        }
    }
}

// Finds the sums under way for an output row or starts them at zero, reusing a finished entry and
// its memory where there is one. The reference holds only until the next call, which may grow
// open_ and move its entries.
SmoothResampler::Open& SmoothResampler::OpenFor(int outputRow)
{
    for (Open& open : open_)
        if (open.row == outputRow) return open;
    auto free = std::find_if(open_.begin(), open_.end(), [](const Open& open) { return open.row < 0; });
    if (free == open_.end()) {
        open_.emplace_back();
        free = open_.end() - 1;
    }
    free->row = outputRow;
    free->missing = rows_.first[static_cast<std::size_t>(outputRow) + 1] - rows_.first[static_cast<std::size_t>(outputRow)];
    free->sums.assign(line_.size(), 0.0f);
    return *free;
}

void SmoothResampler::Write(int outputRow, const float* line)
{
    // out_.width is set even when the pixels belong to the caller, so it serves as the row length
    // in both cases.
    std::uint32_t* out = pixels_ + static_cast<std::size_t>(outputRow) * static_cast<std::size_t>(out_.width);
    for (int x = 0; x < out_.width; ++x, line += Channels)
        out[x] = OpaqueAlpha | ToByte(line[2]) << 16 | ToByte(line[1]) << 8 | ToByte(line[0]);
}

// Ends the sampler's use: pixels_ still points into the memory handed over. When the caller gave
// the output, the result carries only the size.
Pixels SmoothResampler::Take() { return std::move(out_); }

} // namespace wallturn::picture::detail
