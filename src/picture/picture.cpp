#include "picture/picture.h"

#include <algorithm>
#include <array>

#include "picture/detail/bitmap_decoder.h"
#include "picture/detail/jpeg_decoder.h"
#include "picture/detail/png_decoder.h"
#include "picture/detail/resampler.h"
#include "picture/detail/webp_decoder.h"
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

std::optional<Kind> KindOfExtension(std::string_view extension)
{
    if (extension == "bmp") return Kind::Bitmap;
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif") return Kind::Jpeg;
    if (extension == "png") return Kind::Png;
    if (extension == "webp") return Kind::WebP;
    return std::nullopt;
}

namespace {

// The kind the first bytes of a file say it is, whatever its name: a
// bitmap for anything not of the other kinds, for its decoder to judge.
Kind KindOfContent(ByteSource& file)
{
    std::array<unsigned char, 12> head{};
    const std::size_t got = file.ReadAt(0, head);
    const auto starts = [&](std::size_t at, std::string_view with) {
        return got >= at + with.size()
            && std::equal(with.begin(), with.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
    };
    if (starts(0, "\xFF\xD8\xFF")) return Kind::Jpeg;
    if (starts(0, "\x89PNG\r\n\x1A\n")) return Kind::Png;
    if (starts(0, "RIFF") && starts(8, "WEBP")) return Kind::WebP;
    return Kind::Bitmap;
}

// Opens the file with the decoder its content asks for, when that kind is
// shown. Anything else is judged as a bitmap where bitmaps are shown, so
// that what is no picture is refused for the same reasons as before.
detail::OpenedFormat OpenFormat(ByteSource& file, Kinds shown)
{
    const Kind kind = KindOfContent(file);
    if (shown.Has(kind)) {
        switch (kind) {
        case Kind::Bitmap: break;
        case Kind::Jpeg: return detail::OpenJpeg(file);
        case Kind::Png: return detail::OpenPng(file);
        case Kind::WebP: return detail::OpenWebP(file);
        }
    }
    if (shown.Has(Kind::Bitmap)) return detail::OpenBitmap(file);
    return {nullptr, Verdict::NotAPicture};
}

// Judges the headers of `file` (its size is known) and readies its decoding.
Verdict Judge(ByteSource& file, Kinds shown, Reading& reading, std::unique_ptr<detail::FormatDecoder>& decoder)
{
    if (file.Size() == 0) return Verdict::Empty;
    detail::OpenedFormat format = OpenFormat(file, shown);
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
        const detail::RowPlan plan = decoder.Plan(*request);
        detail::Resampler resampler(plan.rows, plan.request, decoder.HasAlpha());
        if (!decoder.Decode(resampler)) return;
        reading.pixels = detail::Upright(resampler.Take(), plan.orientation);
    } else {
        DiscardingSink discard;
        if (!decoder.Decode(discard)) return;
    }
    reading.verdict = Verdict::Picture;
}

} // namespace

Reading Read(ByteSource& file, const Sizing& sizing, Kinds shown)
{
    Reading reading;
    std::unique_ptr<detail::FormatDecoder> decoder;
    reading.verdict = Judge(file, shown, reading, decoder);
    if (reading.verdict == Verdict::Picture) Decode(*decoder, reading, sizing);
    return reading;
}

PictureFile::PictureFile() = default;
PictureFile::PictureFile(PictureFile&&) noexcept = default;
PictureFile& PictureFile::operator=(PictureFile&&) noexcept = default;
PictureFile::~PictureFile() = default;

PictureFile PictureFile::Open(const std::string& path, std::string_view delimiters, Kinds shown)
{
    PictureFile opened;
    Reading& reading = opened.reading_;
    // The name says whether it is of a kind shown before the file is opened.
    reading.extension = LowerExtension(path, delimiters);
    const std::optional<Kind> named = KindOfExtension(reading.extension);
    if (!named || !shown.Has(*named)) {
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
    reading.verdict = Judge(*opened.file_, shown, reading, opened.decoder_);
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

Reading Read(const std::string& path, std::string_view delimiters, const Sizing& sizing, Kinds shown)
{
    return PictureFile::Open(path, delimiters, shown).Read(sizing);
}

} // namespace wallturn::picture
