#include "picture/picture.h"

#include <algorithm>

#include "picture/detail/bitmap_decoder.h"
#include "picture/detail/rows_in_halves.h"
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
    // In 64 bits: a part may be given anywhere an int reaches, and its far
    // edge beyond that.
    const Rect asked = request->keep;
    const std::int64_t left = std::max(asked.x, 0);
    const std::int64_t top = std::max(asked.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{asked.x} + std::max(asked.width, 0), to.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{asked.y} + std::max(asked.height, 0), to.height);
    if (right - left < 1 || bottom - top < 1 || (right - left) * (bottom - top) > MaxOutputPixels) return std::nullopt;
    // Now all within `to`, so within an int.
    request->keep = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top)};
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

namespace {

// Judges the headers of `file` (its size is known) and readies its decoding.
Verdict Judge(ByteSource& file, Reading& reading, std::unique_ptr<detail::FormatDecoder>& decoder)
{
    if (file.Size() == 0) return Verdict::Empty;
    detail::OpenedFormat format = detail::OpenBitmap(file);
    if (!format.decoder) return format.refusal;
    decoder = std::move(format.decoder);
    reading.size = {decoder->Width(), decoder->Height()};
    return Verdict::Picture;
}

// Reads the pixels of a judged picture and gives the final verdict.
void Decode(detail::FormatDecoder& decoder, Reading& reading, const Sizing& sizing)
{
    reading.verdict = Verdict::NotAPicture;
    const std::optional<Request> request = Sane(sizing ? sizing(reading.size) : std::nullopt);
    if (request) {
        if (!detail::ReadRows(decoder, reading.size, *request, reading.pixels)) return;
    } else {
        DiscardingSink discard;
        if (!decoder.Decode(discard)) return;
    }
    reading.verdict = Verdict::Picture;
}

} // namespace

Reading Read(ByteSource& file, const Sizing& sizing)
{
    Reading reading;
    std::unique_ptr<detail::FormatDecoder> decoder;
    reading.verdict = Judge(file, reading, decoder);
    if (reading.verdict == Verdict::Picture) Decode(*decoder, reading, sizing);
    return reading;
}

PictureFile::PictureFile() = default;
PictureFile::PictureFile(PictureFile&&) noexcept = default;
PictureFile& PictureFile::operator=(PictureFile&&) noexcept = default;
PictureFile::~PictureFile() = default;

PictureFile PictureFile::Open(const std::string& path, std::string_view delimiters)
{
    PictureFile opened;
    Reading& reading = opened.reading_;
    // Only bitmaps are shown; the name says so before the file is opened.
    reading.extension = LowerExtension(path, delimiters);
    if (reading.extension != "bmp") {
        reading.verdict = Verdict::UnknownExtension;
        return opened;
    }
    OpenedFile file = OpenFile(path);
    switch (file.failure) {
    case OpenFailure::None: break;
    case OpenFailure::CannotOpen:
    case OpenFailure::NotRegularFile: reading.verdict = Verdict::CannotOpen; return opened;
    case OpenFailure::TooLarge: reading.verdict = Verdict::NotAPicture; return opened;
    }
    opened.file_ = std::move(file.file);
    reading.verdict = Judge(*opened.file_, reading, opened.decoder_);
    return opened;
}

Reading PictureFile::Read(const Sizing& sizing)
{
    if (reading_.verdict == Verdict::Picture && decoder_) {
        Decode(*decoder_, reading_, sizing);
        decoder_.reset();
        file_.reset();
    }
    return std::move(reading_);
}

Reading Read(const std::string& path, std::string_view delimiters, const Sizing& sizing)
{
    return PictureFile::Open(path, delimiters).Read(sizing);
}

} // namespace wallturn::picture
