#include "picture/detail/resampler.h"

#include <algorithm>

namespace wallturn::picture::detail {
namespace {

constexpr int Channels = 4;

std::uint32_t Channel(std::uint32_t argb, int channel) { return argb >> (8 * channel) & 0xFF; }

} // namespace

Resampler::Resampler(Size source, const Request& request)
    : source_(source), request_(request), shrinkX_(request.scaledTo.width < source.width),
      shrinkY_(request.scaledTo.height < source.height)
{
    const std::int64_t sw = source.width;
    const std::int64_t ow = request.scaledTo.width;
    columns_.resize(static_cast<std::size_t>(request.keep.width));
    for (int k = 0; k < request.keep.width; ++k) {
        const std::int64_t i = request.keep.x + k;
        Column& column = columns_[static_cast<std::size_t>(k)];
        if (shrinkX_) {
            // In units of 1/ow of a source pixel, output column i covers
            // [i*sw, (i+1)*sw) and source pixel x covers [x*ow, (x+1)*ow).
            const std::int64_t begin = i * sw;
            const std::int64_t end = (i + 1) * sw;
            column.first = static_cast<int>(begin / ow);
            column.last = static_cast<int>((end - 1) / ow);
            column.firstWeight = static_cast<std::uint32_t>(std::min((column.first + 1) * ow, end) - begin);
            column.lastWeight = static_cast<std::uint32_t>(end - std::max(column.last * ow, begin));
        } else {
            // The source pixel under the output pixel's centre.
            column.first = column.last = static_cast<int>((2 * i + 1) * sw / (2 * ow));
            column.firstWeight = column.lastWeight = 1;
        }
    }
    firstColumn_ = columns_.front().first;
    endColumn_ = columns_.back().last + 1;
    if (shrinkY_) {
        bands_.resize(2);
        for (Band& band : bands_) {
            band.sums.resize(static_cast<std::size_t>(source.width) * Channels);
            band.edges.resize(static_cast<std::size_t>(source.width) * Channels);
        }
    } else {
        const std::int64_t sh = source.height;
        const std::int64_t oh = request.scaledTo.height;
        sourceRowOfRow_.resize(static_cast<std::size_t>(request.keep.height));
        for (int k = 0; k < request.keep.height; ++k)
            sourceRowOfRow_[static_cast<std::size_t>(k)] =
                static_cast<int>((2 * (request.keep.y + static_cast<std::int64_t>(k)) + 1) * sh / (2 * oh));
    }
    sums_.resize(columns_.size() * Channels);
    out_.width = request.keep.width;
    out_.height = request.keep.height;
    out_.argb.assign(static_cast<std::size_t>(out_.width) * static_cast<std::size_t>(out_.height), 0xFF000000u);
}

bool Resampler::Wants(int y) const
{
    if (shrinkY_) {
        // Output rows keep.y .. keep.y+keep.height-1 cover source rows
        // [row*sh/oh, (row+1)*sh/oh).
        const std::int64_t sh = source_.height;
        const std::int64_t oh = request_.scaledTo.height;
        const std::int64_t begin = request_.keep.y * sh / oh;
        const std::int64_t end = ((request_.keep.y + static_cast<std::int64_t>(request_.keep.height)) * sh + oh - 1) / oh;
        return y >= begin && y < end;
    }
    return y >= sourceRowOfRow_.front() && y <= sourceRowOfRow_.back();
}

void Resampler::Row(int y, const std::uint32_t* argb)
{
    if (!Wants(y)) return;
    if (!shrinkY_) {
        WriteNearestRows(y, argb, 0);
        return;
    }
    const int first = firstColumn_;
    const int end = endColumn_;
    AddToBands(y, [argb, first, end](std::uint32_t* sums, std::uint32_t weight) {
        if (weight == 1) {
            for (int x = first; x < end; ++x) {
                const std::uint32_t p = argb[x];
                sums[4 * x] += p & 0xFF;
                sums[4 * x + 1] += p >> 8 & 0xFF;
                sums[4 * x + 2] += p >> 16 & 0xFF;
                sums[4 * x + 3] += p >> 24;
            }
            return;
        }
        for (int x = first; x < end; ++x) {
            const std::uint32_t p = argb[x];
            sums[4 * x] += (p & 0xFF) * weight;
            sums[4 * x + 1] += (p >> 8 & 0xFF) * weight;
            sums[4 * x + 2] += (p >> 16 & 0xFF) * weight;
            sums[4 * x + 3] += (p >> 24) * weight;
        }
    }, 0);
}

void Resampler::RowBgr(int y, const unsigned char* bgr, std::uint32_t* scratch, int width)
{
    if (!Wants(y)) return;
    if (!shrinkY_) {
        RowSink::RowBgr(y, bgr, scratch, width);
        return;
    }
    // The commonest large picture: summed straight from the file's bytes,
    // its alpha (always full) with the rows of one colour.
    const int first = firstColumn_;
    const int end = endColumn_;
    AddToBands(y, [bgr, first, end](std::uint32_t* sums, std::uint32_t weight) {
        const unsigned char* in = bgr + 3 * first;
        if (weight == 1) {
            for (int x = first; x < end; ++x, in += 3) {
                sums[4 * x] += in[0];
                sums[4 * x + 1] += in[1];
                sums[4 * x + 2] += in[2];
            }
            return;
        }
        for (int x = first; x < end; ++x, in += 3) {
            sums[4 * x] += in[0] * weight;
            sums[4 * x + 1] += in[1] * weight;
            sums[4 * x + 2] += in[2] * weight;
        }
    }, 0xFF000000u);
}

void Resampler::ConstantRow(int y, std::uint32_t argb)
{
    if (!Wants(y)) return;
    if (shrinkY_)
        AddToBands(y, [](std::uint32_t*, std::uint32_t) {}, argb);
    else
        WriteNearestRows(y, nullptr, argb);
}

// Sums the kept columns of one output row from `value(x, channel)`, the
// source column sums, and writes the row divided by what its weights add
// up to: `rowTotal` times the columns' own total.
template <typename Value>
void Resampler::WriteColumns(int outputRow, Value value, std::uint64_t rowTotal)
{
    const std::uint64_t ow = static_cast<std::uint64_t>(request_.scaledTo.width);
    std::uint64_t* sums = sums_.data();
    for (const Column& column : columns_) {
        for (int c = 0; c < Channels; ++c) {
            std::uint64_t s = static_cast<std::uint64_t>(value(column.first, c)) * column.firstWeight;
            if (column.last != column.first) {
                std::uint64_t inner = 0;
                for (int x = column.first + 1; x < column.last; ++x) inner += value(x, c);
                s += inner * ow + static_cast<std::uint64_t>(value(column.last, c)) * column.lastWeight;
            }
            sums[c] = s;
        }
        sums += Channels;
    }
    const std::uint64_t total = rowTotal * (shrinkX_ ? static_cast<std::uint64_t>(source_.width) : 1);
    std::uint32_t* out = out_.argb.data() + static_cast<std::size_t>(outputRow) * static_cast<std::size_t>(out_.width);
    for (int k = 0; k < out_.width; ++k) {
        std::uint32_t p = 0;
        for (int c = 0; c < Channels; ++c)
            p |= static_cast<std::uint32_t>((sums_[static_cast<std::size_t>(k * Channels + c)] + total / 2) / total)
                << (8 * c);
        out[k] = p | 0xFF000000u;
    }
}

void Resampler::WriteNearestRows(int y, const std::uint32_t* argb, std::uint32_t constant)
{
    const auto rows = std::equal_range(sourceRowOfRow_.begin(), sourceRowOfRow_.end(), y);
    if (rows.first == rows.second) return;
    const auto first = static_cast<int>(rows.first - sourceRowOfRow_.begin());
    if (!shrinkX_) {
        // Nearest both ways: the pixels as they are.
        std::uint32_t* out = out_.argb.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(out_.width);
        for (const Column& column : columns_) *out++ = argb ? argb[column.first] : constant;
    } else if (argb) {
        WriteColumns(first, [argb](int x, int c) { return Channel(argb[x], c); }, 1);
    } else {
        WriteColumns(first, [constant](int, int c) { return Channel(constant, c); }, 1);
    }
    const std::uint32_t* written = out_.argb.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(out_.width);
    for (auto row = rows.first + 1; row != rows.second; ++row)
        std::copy_n(written, out_.width,
                    out_.argb.data() + static_cast<std::size_t>(row - sourceRowOfRow_.begin()) * static_cast<std::size_t>(out_.width));
}

Resampler::Band& Resampler::BandFor(int outputRow)
{
    for (Band& band : bands_)
        if (band.row == outputRow) return band;
    // Rows arrive in order, so a shrunk output row has at most one
    // neighbour open; a free band is always there.
    Band& band = bands_[0].row < 0 ? bands_[0] : bands_[1];
    band.row = outputRow;
    band.received = 0;
    std::fill(band.sums.begin() + firstColumn_ * Channels, band.sums.begin() + endColumn_ * Channels, 0u);
    std::fill(band.edges.begin() + firstColumn_ * Channels, band.edges.begin() + endColumn_ * Channels, 0u);
    std::fill(std::begin(band.constant), std::end(band.constant), 0u);
    return band;
}

template <typename Add>
void Resampler::AddToBands(int y, Add add, std::uint32_t constant)
{
    // In units of 1/oh of a source row, source row y covers [y*oh, (y+1)*oh)
    // and output row j covers [j*sh, (j+1)*sh).
    const std::int64_t sh = source_.height;
    const std::int64_t oh = request_.scaledTo.height;
    const std::int64_t begin = y * oh;
    const std::int64_t end = (y + 1) * oh;
    const std::int64_t firstRow = std::max<std::int64_t>(begin / sh, request_.keep.y);
    const std::int64_t lastRow = std::min<std::int64_t>((end - 1) / sh, request_.keep.y + request_.keep.height - 1);
    for (std::int64_t j = firstRow; j <= lastRow; ++j) {
        const auto weight = static_cast<std::uint32_t>(std::min(end, (j + 1) * sh) - std::max(begin, j * sh));
        Band& band = BandFor(static_cast<int>(j - request_.keep.y));
        // Most rows lie wholly under one output row: added as they are, and
        // weighted once the band is complete.
        if (weight == static_cast<std::uint32_t>(oh)) {
            add(band.sums.data(), 1);
        } else {
            add(band.edges.data(), weight);
        }
        for (int c = 0; c < Channels; ++c) band.constant[c] += Channel(constant, c) * weight;
        band.received += weight;
        if (band.received == static_cast<std::uint32_t>(sh)) {
            // Complete: every source row under it has been added.
            const std::uint32_t* sums = band.sums.data();
            const std::uint32_t* edges = band.edges.data();
            const std::uint32_t* uniform = band.constant;
            const auto full = static_cast<std::uint32_t>(oh);
            WriteColumns(band.row,
                         [sums, edges, uniform, full](int x, int c) {
                             return static_cast<std::uint64_t>(sums[4 * x + c]) * full + edges[4 * x + c] + uniform[c];
                         },
                         static_cast<std::uint64_t>(sh));
            band.row = -1;
        }
    }
}

Pixels Resampler::Take() { return std::move(out_); }

} // namespace wallturn::picture::detail
