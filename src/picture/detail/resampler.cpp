#include "picture/detail/resampler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace wallturn::picture::detail {
namespace {

// Blue, green and red: the output is opaque, so alpha is not summed.
constexpr int Channels = 3;

// Channel 0 is the lowest byte, blue, and 3 is alpha. The shift binds before the `&`: 0x80102030
// gives 0x20 for channel 1.
std::uint32_t Channel(std::uint32_t argb, int channel) { return argb >> (8 * channel) & 0xFF; }

} // namespace

Resampler::Resampler(Size source, const Request& request, std::uint32_t* into)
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
    usedBytes_ = static_cast<std::size_t>(endColumn_ - firstColumn_) * Channels;
    columnSums_.resize(columns_.size() * Channels);
    const std::int64_t sh = source.height;
    const std::int64_t oh = request.scaledTo.height;
    if (shrinkY_) {
        bands_.assign(2, Band(usedBytes_));
        byteSums_.resize(usedBytes_);
        // Output rows keep.y .. keep.y+keep.height-1 cover source rows
        // [row*sh/oh, (row+1)*sh/oh).
        firstWanted_ = static_cast<int>(request.keep.y * sh / oh);
        endWanted_ = static_cast<int>(((request.keep.y + std::int64_t{request.keep.height}) * sh + oh - 1) / oh);
    } else {
        sourceRowOfRow_.resize(static_cast<std::size_t>(request.keep.height));
        for (int k = 0; k < request.keep.height; ++k)
            sourceRowOfRow_[static_cast<std::size_t>(k)] =
                static_cast<int>((2 * (request.keep.y + static_cast<std::int64_t>(k)) + 1) * sh / (2 * oh));
        firstWanted_ = sourceRowOfRow_.front();
        endWanted_ = sourceRowOfRow_.back() + 1;
    }
    rows_ = OutputPixels(out_, request.keep.width, request.keep.height, into);
}

bool Resampler::Wants(int y) const { return y >= firstWanted_ && y < endWanted_; }

void Resampler::Row(int y, const std::uint32_t* argb)
{
    if (!Wants(y)) return;
    if (!shrinkX_ && !shrinkY_) {
        WriteNearestRows(y, nullptr, argb, 0);
        return;
    }
    // As the bytes a 24-bit file stores, so that one way of summing serves.
    packed_.resize(usedBytes_);
    unsigned char* to = packed_.data();
    for (int x = firstColumn_; x < endColumn_; ++x, to += Channels) {
        const std::uint32_t p = argb[x];
        to[0] = static_cast<unsigned char>(p & 0xFF);
        to[1] = static_cast<unsigned char>(p >> 8 & 0xFF);
        to[2] = static_cast<unsigned char>(p >> 16 & 0xFF);
    }
    if (shrinkY_)
        AddToBands(y, packed_.data(), 0);
    else
        WriteNearestRows(y, packed_.data(), nullptr, 0);
}

void Resampler::RowBgr(int y, const unsigned char* bgr, std::uint32_t* scratch, int width)
{
    RowsBgr(y, 1, 1, bgr, 0, scratch, width);
}

void Resampler::RowsBgr(int y, int step, int count, const unsigned char* bgr, std::size_t stride, std::uint32_t*, int)
{
    // The commonest large picture: summed straight from the file's bytes.
    const unsigned char* used = bgr + static_cast<std::size_t>(firstColumn_) * Channels;
    for (int i = 0; i < count;) {
        const int row = y + i * step;
        const unsigned char* bytes = used + static_cast<std::size_t>(i) * stride;
        // The rows from here on under the same output row, added at once.
        int outputRow = 0;
        const int run = shrinkY_ ? WholeRun(row, step, count - i, outputRow) : 0;
        if (run > 0) {
            AddWholeRows(outputRow, bytes, stride, run);
            i += run;
            continue;
        }
        if (Wants(row)) {
            if (shrinkY_)
                AddToBands(row, bytes, 0);
            else
                WriteNearestRows(row, bytes, nullptr, 0);
        }
        ++i;
    }
}

void Resampler::ConstantRow(int y, std::uint32_t argb)
{
    if (!Wants(y)) return;
    if (shrinkY_)
        AddToBands(y, nullptr, argb);
    else
        WriteNearestRows(y, nullptr, nullptr, argb);
}

template <typename Value>
void Resampler::AddColumnSums(const Value* values, std::uint64_t factor)
{
    static_assert(Channels == 3);
    // Less than 65535 pixels between a column's first and last, each at
    // most 65535: the sum of a channel between them fits 32 bits when the
    // values are 16 bits or less.
    using Inner = std::conditional_t<(sizeof(Value) <= 2), std::uint32_t, std::uint64_t>;
    const std::uint64_t ow = static_cast<std::uint64_t>(request_.scaledTo.width);
    std::uint64_t* sums = columnSums_.data();
    for (const Column& column : columns_) {
        const Value* first = values + static_cast<std::size_t>(column.first - firstColumn_) * Channels;
        // One sum per channel, each in a register of its own.
        std::uint64_t blue = static_cast<std::uint64_t>(first[0]) * column.firstWeight;
        std::uint64_t green = static_cast<std::uint64_t>(first[1]) * column.firstWeight;
        std::uint64_t red = static_cast<std::uint64_t>(first[2]) * column.firstWeight;
        if (column.last != column.first) {
            const Value* last = values + static_cast<std::size_t>(column.last - firstColumn_) * Channels;
            Inner innerBlue = 0;
            Inner innerGreen = 0;
            Inner innerRed = 0;
            for (const Value* at = first + Channels; at != last; at += Channels) {
                innerBlue += at[0];
                innerGreen += at[1];
                innerRed += at[2];
            }
            blue += innerBlue * ow + static_cast<std::uint64_t>(last[0]) * column.lastWeight;
            green += innerGreen * ow + static_cast<std::uint64_t>(last[1]) * column.lastWeight;
            red += innerRed * ow + static_cast<std::uint64_t>(last[2]) * column.lastWeight;
        }
        sums[0] += blue * factor;
        sums[1] += green * factor;
        sums[2] += red * factor;
        sums += Channels;
    }
}

void Resampler::AddConstantToColumnSums(const std::array<std::uint32_t, 3>& weighted)
{
    // Every column's weights add up to the source width when shrinking, to
    // 1 when not.
    const std::uint64_t across = shrinkX_ ? static_cast<std::uint64_t>(source_.width) : 1;
    for (std::size_t i = 0; i < columnSums_.size(); i += Channels)
        for (std::size_t c = 0; c < Channels; ++c) columnSums_[i + c] += weighted[c] * across;
}

void Resampler::WriteColumnSums(int outputRow, std::uint64_t rowTotal)
{
    const std::uint64_t total = rowTotal * (shrinkX_ ? static_cast<std::uint64_t>(source_.width) : 1);
    // The rounded quotient, (sum + total/2) / total, by a multiplication
    // with the total's reciprocal: a 64-bit division per channel costs more
    // than all the rest of writing a row. The sum is at most 255 times the
    // total and the total below 2^32, so the product lies within 2^-52 of
    // the quotient relatively, and its nearest whole number is the
    // quotient's whole part or one more, which one multiplication tells.
    // That whole number is read from the bits of the product plus 1.5 x 2^52
    // (whose last bit weighs 1): converting a double to an integer is slow
    // on the 32-bit build, which computes without SSE.
    static_assert(std::numeric_limits<double>::is_iec559);
    constexpr double Rounding = 6755399441055744.0; // 1.5 x 2^52
    const double reciprocal = 1.0 / static_cast<double>(total);
    const auto channel = [total, reciprocal](std::uint64_t sum, int c) {
        const std::uint64_t dividend = sum + total / 2;
        const double rounded = static_cast<double>(static_cast<std::int64_t>(dividend)) * reciprocal + Rounding;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &rounded, sizeof bits);
        auto quotient = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
        if (std::uint64_t{quotient} * total > dividend) --quotient;
        return quotient << (8 * c);
    };
    std::uint32_t* out = rows_ + static_cast<std::size_t>(outputRow) * static_cast<std::size_t>(out_.width);
    for (std::size_t i = 0; i < columnSums_.size(); i += Channels)
        *out++ = OpaqueAlpha | channel(columnSums_[i], 0) | channel(columnSums_[i + 1], 1) | channel(columnSums_[i + 2], 2);
}

void Resampler::WriteNearestRows(int y, const unsigned char* bgr, const std::uint32_t* argb, std::uint32_t constant)
{
    const auto rows = std::equal_range(sourceRowOfRow_.begin(), sourceRowOfRow_.end(), y);
    if (rows.first == rows.second) return;
    const auto first = static_cast<int>(rows.first - sourceRowOfRow_.begin());
    std::uint32_t* written = rows_ + static_cast<std::size_t>(first) * static_cast<std::size_t>(out_.width);
    if (!shrinkX_) {
        // Nearest both ways: the pixels as they are.
        std::uint32_t* out = written;
        for (const Column& column : columns_) {
            if (argb) {
                *out++ = argb[column.first] | OpaqueAlpha;
            } else if (bgr) {
                const unsigned char* pixel = bgr + static_cast<std::size_t>(column.first - firstColumn_) * Channels;
                *out++ = OpaqueAlpha | static_cast<std::uint32_t>(pixel[2]) << 16 | static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[0];
            } else {
                *out++ = constant | OpaqueAlpha;
            }
        }
    } else {
        std::fill(columnSums_.begin(), columnSums_.end(), 0);
        if (bgr)
            AddColumnSums(bgr, 1);
        else
            AddConstantToColumnSums({Channel(constant, 0), Channel(constant, 1), Channel(constant, 2)});
        WriteColumnSums(first, 1);
    }
    for (auto row = rows.first + 1; row != rows.second; ++row)
        std::copy_n(written, out_.width,
                    rows_ + static_cast<std::size_t>(row - sourceRowOfRow_.begin()) * static_cast<std::size_t>(out_.width));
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
    band.whole.Clear();
    std::fill(band.wide.begin(), band.wide.end(), 0u);
    band.partCount = 0;
    band.constant = {};
    return band;
}

int Resampler::WholeRun(int y, int step, int most, int& outputRow) const
{
    // In units of 1/oh of a source row, source row y covers [y*oh, (y+1)*oh)
    // and output row j covers [j*sh, (j+1)*sh): the rows wholly under j
    // are those from ceil(j*sh/oh) to floor((j+1)*sh/oh) - 1.
    const std::int64_t sh = source_.height;
    const std::int64_t oh = request_.scaledTo.height;
    const std::int64_t j = y * oh / sh;
    if (j < request_.keep.y || j >= request_.keep.y + std::int64_t{request_.keep.height}) return 0;
    const std::int64_t first = (j * sh + oh - 1) / oh;
    const std::int64_t last = (j + 1) * sh / oh - 1;
    if (y < first || y > last) return 0;
    outputRow = static_cast<int>(j - request_.keep.y);
    return static_cast<int>(std::min<std::int64_t>(step > 0 ? last - y + 1 : y - first + 1, most));
}

void Resampler::AddToBands(int y, const unsigned char* bgr, std::uint32_t constant)
{
    const std::int64_t sh = source_.height;
    const std::int64_t oh = request_.scaledTo.height;
    const std::int64_t begin = y * oh;
    const std::int64_t end = (y + 1) * oh;
    const std::int64_t firstRow = std::max<std::int64_t>(begin / sh, request_.keep.y);
    const std::int64_t lastRow = std::min<std::int64_t>((end - 1) / sh, request_.keep.y + request_.keep.height - 1);
    for (std::int64_t j = firstRow; j <= lastRow; ++j) {
        const auto weight = static_cast<std::uint32_t>(std::min(end, (j + 1) * sh) - std::max(begin, j * sh));
        const int outputRow = static_cast<int>(j - request_.keep.y);
        if (bgr && weight == static_cast<std::uint32_t>(oh)) {
            // Most rows lie wholly under one output row: added as they are,
            // and weighted once the band is complete.
            AddWholeRows(outputRow, bgr, 0, 1);
            continue;
        }
        Band& band = BandFor(outputRow);
        if (!bgr) {
            for (int c = 0; c < Channels; ++c) band.constant[static_cast<std::size_t>(c)] += Channel(constant, c) * weight;
        } else if (band.partCount < 2) {
            // A source row is shorter than an output row, so only the rows
            // across its two edges lie partly under it: kept as they are.
            std::vector<unsigned char>& part = band.parts[static_cast<std::size_t>(band.partCount)];
            part.assign(bgr, bgr + usedBytes_);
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

void Resampler::AddWholeRows(int outputRow, const unsigned char* bgr, std::size_t stride, int count)
{
    Band& band = BandFor(outputRow);
    while (count > 0) {
        if (band.whole.Rows() == RowSums::MostRows) {
            if (band.wide.empty()) band.wide.assign(byteSums_.size(), 0u);
            band.whole.Get(byteSums_.data());
            for (std::size_t i = 0; i < byteSums_.size(); ++i) band.wide[i] += byteSums_[i];
            band.whole.Clear();
        }
        const int now = std::min(count, RowSums::MostRows - band.whole.Rows());
        band.whole.Add(bgr, stride, now);
        bgr += static_cast<std::size_t>(now) * stride;
        count -= now;
        band.received += static_cast<std::uint32_t>(now) * static_cast<std::uint32_t>(request_.scaledTo.height);
    }
    if (band.received == static_cast<std::uint32_t>(source_.height)) {
        Complete(band);
        band.row = -1;
    }
}

void Resampler::Complete(Band& band)
{
    // The whole rows count the full height of a source row each.
    const auto full = static_cast<std::uint64_t>(request_.scaledTo.height);
    std::fill(columnSums_.begin(), columnSums_.end(), 0);
    band.whole.Get(byteSums_.data());
    AddColumnSums(byteSums_.data(), full);
    if (!band.wide.empty()) AddColumnSums(band.wide.data(), full);
    for (int p = 0; p < band.partCount; ++p)
        AddColumnSums(band.parts[static_cast<std::size_t>(p)].data(), band.partWeights[static_cast<std::size_t>(p)]);
    AddConstantToColumnSums(band.constant);
    WriteColumnSums(band.row, static_cast<std::uint64_t>(source_.height));
}

// An unfinished band is not flushed. The pixels are moved out, so no row may be handed in
// afterwards.
Pixels Resampler::Take() { return std::move(out_); }

} // namespace wallturn::picture::detail
