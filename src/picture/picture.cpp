#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>

#include "picture/detail/bitmap_decoder.h"
#include "picture/detail/kind_decoders.h"
#include "picture/detail/rows_in_halves.h"
#include "picture/file_source.h"
#include "picture/limits.h"

namespace wallturn::picture {

namespace detail {

// An opened file through which a reading can be stopped from the outside:
// once told so, it reads as if it ended where the reading has got to.
class StoppableSource final : public ByteSource {
public:
    explicit StoppableSource(std::unique_ptr<ByteSource> file) : file_(std::move(file)) {}
    std::uint64_t Size() const override { return file_->Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        if (stopped != nullptr && *stopped && (*stopped)()) return 0;
        return file_->ReadAt(offset, into);
    }

    // Asked before each read while set.
    const std::function<bool()>* stopped = nullptr;

private:
    std::unique_ptr<ByteSource> file_;
};

} // namespace detail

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
    if (to.width < 1 || to.height < 1 || to.width > MaxScaledSide || to.height > MaxScaledSide) return std::nullopt;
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
    // With "/" as delimiter, "a.b/c" has no extension, and neither has a name ending in a dot.
    if (dot == std::string_view::npos || path.find_first_of(delimiters, dot + 1) != std::string_view::npos) return {};
    std::string extension(path.substr(dot + 1));
    // Only A to Z are changed, so the result does not depend on the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

std::span<const std::string_view> ExtensionsOf(Kind kind)
{
    static constexpr std::string_view bitmap[] = {"bmp"};
    static constexpr std::string_view jpeg[] = {"jpg", "jpeg", "jpe", "jfif"};
    static constexpr std::string_view png[] = {"png"};
    static constexpr std::string_view webp[] = {"webp"};
    switch (kind) {
    case Kind::Bitmap: return bitmap;
    case Kind::Jpeg: return jpeg;
    case Kind::Png: return png;
    case Kind::WebP: return webp;
    }
    return {};
}

std::optional<Kind> KindOfExtension(std::string_view extension)
{
    for (const Kind kind : EveryKind) {
        const auto names = ExtensionsOf(kind);
        if (std::find(names.begin(), names.end(), extension) != names.end()) return kind;
    }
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

// Opens the file with the decoder of `kind`: its content's, when that kind
// is shown. Anything else comes as Bitmap and is judged as a bitmap where
// bitmaps are shown, so that what is no picture is refused for the same
// reasons as before.
detail::OpenedFormat OpenFormat(ByteSource& file, Kind kind, Kinds shown, std::string& problem)
{
    if (kind != Kind::Bitmap) return detail::OpenKind(kind, file, problem);
    if (shown.Has(Kind::Bitmap)) return detail::OpenBitmap(file);
    return {nullptr, Verdict::NotAPicture};
}

// Judges the headers of `file` (its size is known) and readies its decoding.
Verdict Judge(ByteSource& file, Kinds shown, Reading& reading, std::unique_ptr<detail::FormatDecoder>& decoder)
{
    if (file.Size() == 0) return Verdict::Empty;
    const Kind content = KindOfContent(file);
    const Kind kind = shown.Has(content) ? content : Kind::Bitmap;
    detail::OpenedFormat format = OpenFormat(file, kind, shown, reading.problem);
    if (!format.decoder) return format.refusal;
    decoder = std::move(format.decoder);
    reading.size = {decoder->Width(), decoder->Height()};
    reading.kind = kind;
    reading.turned = decoder->Turned();
    return Verdict::Picture;
}

// Reads the pixels of a judged picture and gives the final verdict.
void Decode(detail::FormatDecoder& decoder, Reading& reading, const Sizing& sizing)
{
    reading.verdict = Verdict::NotAPicture;
    const std::optional<Request> request = Sane(sizing ? sizing(reading.size) : std::nullopt);
    if (request) {
        const detail::RowPlan plan = decoder.Plan(*request);
        Pixels stored;
        if (!detail::ReadRows(decoder, plan.rows, plan.request, stored)) return;
        reading.pixels = detail::Upright(std::move(stored), plan.orientation);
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

// Defaulted here because the header only declares FormatDecoder, and destroying a unique_ptr to it
// needs the full type.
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
    opened.file_ = std::make_unique<detail::StoppableSource>(std::move(file.file));
    reading.verdict = Judge(*opened.file_, shown, reading, opened.decoder_);
    return opened;
}

Reading PictureFile::Read(const Sizing& sizing, const std::function<bool()>& stopped)
{
    if (reading_.verdict == Verdict::Picture && decoder_) {
        {
            // Only for this reading: the caller's function lives no longer.
            struct Unset {
                detail::StoppableSource& file;
                ~Unset() { file.stopped = nullptr; }
            } unset{*file_};
            file_->stopped = &stopped;
            Decode(*decoder_, reading_, sizing);
        }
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
