#include "picture/detail/resampler.h"

#include <algorithm>

namespace wallturn::picture::detail {
namespace {

// Blue, green and red: the output is opaque, so alpha is not summed.
constexpr int Channels = 3;
constexpr std::uint32_t Opaque = 0xFF000000u;
// Rows of bytes a 16-bit sum holds: 257 x 255 = 65535.
constexpr int WholeRowsAtOnce = 65535 / 255;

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
        const auto usedBytes = static_cast<std::size_t>(endColumn_ - firstColumn_) * Channels;
        bands_.resize(2);
        for (Band& band : bands_) {
            band.whole.resize(usedBytes);
            for (std::vector<unsigned char>& part : band.parts) part.resize(usedBytes);
        }
        packed_.resize(usedBytes);
        totals_.resize(usedBytes);
    } else {
        const std::int64_t sh = source.height;
        const std::int64_t oh = request.scaledTo.height;
        sourceRowOfRow_.resize(static_cast<std::size_t>(request.keep.height));
        for (int k = 0; k < request.keep.height; ++k)
            sourceRowOfRow_[static_cast<std::size_t>(k)] =
                static_cast<int>((2 * (request.keep.y + static_cast<std::int64_t>(k)) + 1) * sh / (2 * oh));
    }
    out_.width = request.keep.width;
    out_.height = request.keep.height;
    out_.argb.assign(static_cast<std::size_t>(out_.width) * static_cast<std::size_t>(out_.height), Opaque);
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
    // As the bytes a 24-bit file stores, so that one way of summing serves.
    unsigned char* to = packed_.data();
    for (int x = firstColumn_; x < endColumn_; ++x, to += Channels) {
        const std::uint32_t p = argb[x];
        to[0] = static_cast<unsigned char>(p & 0xFF);
        to[1] = static_cast<unsigned char>(p >> 8 & 0xFF);
        to[2] = static_cast<unsigned char>(p >> 16 & 0xFF);
    }
    AddToBands(y, packed_.data(), 0);
}

void Resampler::RowBgr(int y, const unsigned char* bgr, std::uint32_t* scratch, int width)
{
    if (!Wants(y)) return;
    if (!shrinkY_) {
        RowSink::RowBgr(y, bgr, scratch, width);
        return;
    }
    // The commonest large picture: summed straight from the file's bytes.
    AddToBands(y, bgr + static_cast<std::size_t>(firstColumn_) * Channels, 0);
}

void Resampler::ConstantRow(int y, std::uint32_t argb)
{
    if (!Wants(y)) return;
    if (shrinkY_)
        AddToBands(y, nullptr, argb);
    else
        WriteNearestRows(y, nullptr, argb);
}

// Sums the kept columns of one output row from `value(x, channel)`, the
// source column sums, and writes the row divided by what its weights add
// up to: `rowTotal` times the columns' own total.
template <typename Value>
void Resampler::WriteColumns(int outputRow, Value value, std::uint64_t rowTotal)
{
    static_assert(Channels == 3);
    const std::uint64_t ow = static_cast<std::uint64_t>(request_.scaledTo.width);
    const std::uint64_t total = rowTotal * (shrinkX_ ? static_cast<std::uint64_t>(source_.width) : 1);
    const auto channel = [total](std::uint64_t sum, int c) {
        return static_cast<std::uint32_t>((sum + total / 2) / total) << (8 * c);
    };
    std::uint32_t* out = out_.argb.data() + static_cast<std::size_t>(outputRow) * static_cast<std::size_t>(out_.width);
    for (const Column& column : columns_) {
        // One sum per channel, each in a register of its own.
        std::uint64_t blue = static_cast<std::uint64_t>(value(column.first, 0)) * column.firstWeight;
        std::uint64_t green = static_cast<std::uint64_t>(value(column.first, 1)) * column.firstWeight;
        std::uint64_t red = static_cast<std::uint64_t>(value(column.first, 2)) * column.firstWeight;
        if (column.last != column.first) {
            std::uint64_t innerBlue = 0;
            std::uint64_t innerGreen = 0;
            std::uint64_t innerRed = 0;
            for (int x = column.first + 1; x < column.last; ++x) {
                innerBlue += value(x, 0);
                innerGreen += value(x, 1);
                innerRed += value(x, 2);
            }
            blue += innerBlue * ow + static_cast<std::uint64_t>(value(column.last, 0)) * column.lastWeight;
            green += innerGreen * ow + static_cast<std::uint64_t>(value(column.last, 1)) * column.lastWeight;
            red += innerRed * ow + static_cast<std::uint64_t>(value(column.last, 2)) * column.lastWeight;
        }
        *out++ = Opaque | channel(blue, 0) | channel(green, 1) | channel(red, 2);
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
        for (const Column& column : columns_) *out++ = (argb ? argb[column.first] : constant) | Opaque;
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
    std::fill(band.whole.begin(), band.whole.end(), std::uint16_t{0});
    band.wholeRows = 0;
    std::fill(band.wide.begin(), band.wide.end(), 0u);
    band.partCount = 0;
    band.constant = {};
    return band;
}

void Resampler::AddToBands(int y, const unsigned char* bgr, std::uint32_t constant)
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
        if (!bgr) {
            for (int c = 0; c < Channels; ++c) band.constant[static_cast<std::size_t>(c)] += Channel(constant, c) * weight;
        } else if (weight == static_cast<std::uint32_t>(oh)) {
            // Most rows lie wholly under one output row: added as they are,
            // and weighted once the band is complete.
            AddWhole(band, bgr);
        } else if (band.partCount < 2) {
            // A source row is shorter than an output row, so only the rows
            // across its two edges lie partly under it: kept as they are.
            std::vector<unsigned char>& part = band.parts[static_cast<std::size_t>(band.partCount)];
            std::copy_n(bgr, part.size(), part.begin());
            band.partWeights[static_cast<std::size_t>(band.partCount++)] = weight;
        }
        band.received += weight;
        if (band.received == static_cast<std::uint32_t>(sh)) {
            // Complete: every source row under it has been added.
            Complete(band);
            band.row = -1;
        }
    }
}

void Resampler::AddWhole(Band& band, const unsigned char* bgr)
{
    const std::size_t count = band.whole.size();
    std::uint16_t* whole = band.whole.data();
    if (band.wholeRows == WholeRowsAtOnce) {
        if (band.wide.empty()) band.wide.assign(count, 0u);
        for (std::size_t i = 0; i < count; ++i) band.wide[i] += whole[i];
        std::fill_n(whole, count, std::uint16_t{0});
        band.wholeRows = 0;
    }
    // The one loop every byte of a large picture passes through: plain
    // enough for the compiler to add many bytes at once.
    for (std::size_t i = 0; i < count; ++i) whole[i] = static_cast<std::uint16_t>(whole[i] + bgr[i]);
    ++band.wholeRows;
}

void Resampler::Complete(Band& band)
{
    // Each byte's weighted sum, at most 255 times the source height.
    const auto full = static_cast<std::uint32_t>(request_.scaledTo.height);
    const std::size_t count = totals_.size();
    std::uint32_t* totals = totals_.data();
    const std::uint16_t* whole = band.whole.data();
    for (std::size_t i = 0; i < count; ++i) totals[i] = static_cast<std::uint32_t>(whole[i]) * full;
    for (std::size_t i = 0; i < band.wide.size(); ++i) totals[i] += band.wide[i] * full;
    for (int p = 0; p < band.partCount; ++p) {
        const unsigned char* part = band.parts[static_cast<std::size_t>(p)].data();
        const std::uint32_t weight = band.partWeights[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < count; ++i) totals[i] += part[i] * weight;
    }
    if (band.constant != std::array<std::uint32_t, 3>{})
        for (std::size_t i = 0; i < count; i += Channels)
            for (int c = 0; c < Channels; ++c) totals[i + static_cast<std::size_t>(c)] += band.constant[static_cast<std::size_t>(c)];
    const int first = firstColumn_;
    WriteColumns(band.row,
                 [totals, first](int x, int c) { return totals[static_cast<std::size_t>(Channels * (x - first) + c)]; },
                 static_cast<std::uint64_t>(source_.height));
}

Pixels Resampler::Take() { return std::move(out_); }

} // namespace wallturn::picture::detail
