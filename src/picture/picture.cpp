#include "picture/picture.h"

#include <algorithm>

#include "picture/detail/bitmap_decoder.h"
#include "picture/detail/resampler.h"
#include "picture/file_source.h"
#include "picture/limits.h"

namespace wallturn::picture {
namespace {

// Reading through without writing: every row is still decoded, so that a
// file is judged on all of its pixels, not on its header alone.
class DiscardingSink final : public detail::RowSink {
public:
    bool Wants(int) const override { return true; }
    void Row(int, const std::uint32_t*) override {}
    void ConstantRow(int, std::uint32_t) override {}
};

// The part of the request that can be written, or nothing.
std::optional<Request> Sane(std::optional<Request> request)
{
    if (!request) return std::nullopt;
    const Size to = request->scaledTo;
    if (to.width < 1 || to.height < 1 || to.width > MaxSide || to.height > MaxSide) return std::nullopt;
    Rect& keep = request->keep;
    const int right = std::min(keep.x + std::max(keep.width, 0), to.width);
    const int bottom = std::min(keep.y + std::max(keep.height, 0), to.height);
    keep.x = std::max(keep.x, 0);
    keep.y = std::max(keep.y, 0);
    keep.width = right - keep.x;
    keep.height = bottom - keep.y;
    if (keep.width < 1 || keep.height < 1
        || static_cast<std::int64_t>(keep.width) * keep.height > MaxOutputPixels)
        return std::nullopt;
    return request;
}

} // namespace

Request WholeAt(Size size) { return {size, {0, 0, size.width, size.height}}; }

std::string LowerExtension(std::string_view path, std::string_view delimiters)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find_first_of(delimiters, dot + 1) != std::string_view::npos) return {};
    std::string extension(path.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

Reading Read(ByteSource& file, const Sizing& sizing)
{
    Reading reading;
    if (file.Size() == 0) {
        reading.verdict = Verdict::Empty;
        return reading;
    }
    detail::OpenedFormat format = detail::OpenBitmap(file);
    if (!format.decoder) {
        reading.verdict = format.refusal;
        return reading;
    }
    detail::FormatDecoder& decoder = *format.decoder;
    reading.size = {decoder.Width(), decoder.Height()};
    const std::optional<Request> request = Sane(sizing ? sizing(reading.size) : std::nullopt);
    if (request) {
        detail::Resampler resampler(reading.size, *request, decoder.HasAlpha());
        if (!decoder.Decode(resampler)) return reading;
        reading.pixels = resampler.Take();
    } else {
        DiscardingSink discard;
        if (!decoder.Decode(discard)) return reading;
    }
    reading.verdict = Verdict::Picture;
    return reading;
}

Reading Read(const std::string& path, std::string_view delimiters, const Sizing& sizing)
{
    Reading reading;
    // Only bitmaps are shown; the name says so before the file is opened.
    reading.extension = LowerExtension(path, delimiters);
    if (reading.extension != "bmp") {
        reading.verdict = Verdict::UnknownExtension;
        return reading;
    }
    OpenedFile opened = OpenFile(path);
    switch (opened.failure) {
    case OpenFailure::None: break;
    case OpenFailure::CannotOpen:
    case OpenFailure::NotRegularFile: reading.verdict = Verdict::CannotOpen; return reading;
    case OpenFailure::TooLarge: reading.verdict = Verdict::NotAPicture; return reading;
    }
    Reading read = Read(*opened.file, sizing);
    read.extension = std::move(reading.extension);
    return read;
}

} // namespace wallturn::picture
