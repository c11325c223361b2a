#include "picture/detail/resampler.h"

#include <algorithm>

namespace wallturn::picture::detail {
namespace {

constexpr int Channels = 4;

std::uint32_t Channel(std::uint32_t argb, int channel) { return argb >> (8 * channel) & 0xFF; }

} // namespace

Resampler::Resampler(Size source, const Request& request, bool hasAlpha)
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
    if (!shrinkY_) {
        const std::int64_t sh = source.height;
        const std::int64_t oh = request.scaledTo.height;
        sourceRowOfRow_.resize(static_cast<std::size_t>(request.keep.height));
        for (int k = 0; k < request.keep.height; ++k)
            sourceRowOfRow_[static_cast<std::size_t>(k)] =
                static_cast<int>((2 * (request.keep.y + static_cast<std::int64_t>(k)) + 1) * sh / (2 * oh));
    }
    rowSums_.resize(columns_.size() * Channels);
    out_.width = request.keep.width;
    out_.height = request.keep.height;
    out_.hasAlpha = hasAlpha;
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
    return !sourceRowOfRow_.empty() && y >= sourceRowOfRow_.front() && y <= sourceRowOfRow_.back();
}

void Resampler::SumRow(const std::uint32_t* argb)
{
    std::uint32_t* sums = rowSums_.data();
    const auto ow = static_cast<std::uint32_t>(request_.scaledTo.width);
    for (const Column& column : columns_) {
        std::uint32_t s[Channels] = {};
        if (column.first == column.last) {
            const std::uint32_t p = argb[column.first];
            for (int c = 0; c < Channels; ++c) s[c] = Channel(p, c) * column.firstWeight;
        } else {
            std::uint32_t inner[Channels] = {};
            for (int x = column.first + 1; x < column.last; ++x) {
                const std::uint32_t p = argb[x];
                inner[0] += p & 0xFF;
                inner[1] += p >> 8 & 0xFF;
                inner[2] += p >> 16 & 0xFF;
                inner[3] += p >> 24;
            }
            const std::uint32_t a = argb[column.first];
            const std::uint32_t b = argb[column.last];
            for (int c = 0; c < Channels; ++c)
                s[c] = Channel(a, c) * column.firstWeight + inner[c] * ow + Channel(b, c) * column.lastWeight;
        }
        std::copy(s, s + Channels, sums);
        sums += Channels;
    }
}

void Resampler::SumConstant(std::uint32_t argb)
{
    // Every column's weights add up to the same total.
    const std::uint32_t total = shrinkX_ ? static_cast<std::uint32_t>(source_.width) : 1;
    for (std::size_t k = 0; k < columns_.size(); ++k)
        for (int c = 0; c < Channels; ++c) rowSums_[k * Channels + static_cast<std::size_t>(c)] = Channel(argb, c) * total;
}

void Resampler::Row(int y, const std::uint32_t* argb)
{
    if (!Wants(y)) return;
    SumRow(argb);
    Spread(y);
}

void Resampler::ConstantRow(int y, std::uint32_t argb)
{
    if (!Wants(y)) return;
    SumConstant(argb);
    Spread(y);
}

template <typename Sum>
void Resampler::WriteRow(int outputRow, const Sum* sums, std::uint64_t total)
{
    std::uint32_t* out = out_.argb.data() + static_cast<std::size_t>(outputRow) * static_cast<std::size_t>(out_.width);
    for (int k = 0; k < out_.width; ++k) {
        std::uint32_t p = 0;
        for (int c = 0; c < Channels; ++c)
            p |= static_cast<std::uint32_t>((sums[k * Channels + c] + total / 2) / total) << (8 * c);
        out[k] = out_.hasAlpha ? p : (p | 0xFF000000u);
    }
}

Resampler::OpenRow& Resampler::Open(int outputRow)
{
    for (OpenRow& open : open_)
        if (open.row == outputRow) return open;
    for (OpenRow& open : open_)
        if (open.row < 0) {
            open.row = outputRow;
            open.received = 0;
            std::fill(open.sums.begin(), open.sums.end(), 0);
            return open;
        }
    open_.push_back({outputRow, 0, std::vector<std::uint64_t>(rowSums_.size(), 0)});
    return open_.back();
}

void Resampler::Spread(int y)
{
    const std::uint32_t columnTotal = shrinkX_ ? static_cast<std::uint32_t>(source_.width) : 1;
    if (!shrinkY_) {
        for (std::size_t k = 0; k < sourceRowOfRow_.size(); ++k)
            if (sourceRowOfRow_[k] == y) WriteRow(static_cast<int>(k), rowSums_.data(), columnTotal);
        return;
    }
    // In units of 1/oh of a source row, source row y covers [y*oh, (y+1)*oh)
    // and output row j covers [j*sh, (j+1)*sh).
    const std::int64_t sh = source_.height;
    const std::int64_t oh = request_.scaledTo.height;
    const std::int64_t begin = y * oh;
    const std::int64_t end = (y + 1) * oh;
    const std::int64_t firstRow = std::max<std::int64_t>(begin / sh, request_.keep.y);
    const std::int64_t lastRow = std::min<std::int64_t>((end - 1) / sh, request_.keep.y + request_.keep.height - 1);
    for (std::int64_t j = firstRow; j <= lastRow; ++j) {
        const auto weight = static_cast<std::uint64_t>(std::min(end, (j + 1) * sh) - std::max(begin, j * sh));
        OpenRow& open = Open(static_cast<int>(j - request_.keep.y));
        for (std::size_t i = 0; i < rowSums_.size(); ++i) open.sums[i] += rowSums_[i] * weight;
        open.received += weight;
        if (open.received == static_cast<std::uint64_t>(sh)) {
            // Complete: every source row under it has been added.
            WriteRow(open.row, open.sums.data(), static_cast<std::uint64_t>(columnTotal) * static_cast<std::uint64_t>(sh));
            open.row = -1;
        }
    }
}

Pixels Resampler::Take() { return std::move(out_); }

} // namespace wallturn::picture::detail
