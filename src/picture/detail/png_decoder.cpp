#include "picture/detail/png_decoder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <spng.h>

#include "picture/detail/byte_stream.h"
#include "picture/detail/orientation.h"
#include "picture/limits.h"

namespace wallturn::picture::detail {
namespace {

// libspng's own limits, behind the judgement of the header: no chunk it
// keeps (text, profiles, inflated ones among them) may be larger, nor all
// of them together.
constexpr std::size_t LargestChunk = 8u * 1024u * 1024u;
constexpr std::size_t AllChunks = 16u * 1024u * 1024u;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// The file as libspng reads it, front to back; a read past the end tells
// that the file was cut short. Where a chunk claims more data than the file
// still holds, its length is told as what is left: libspng then decodes the
// rows that data holds and stops, the chunk's check value missing, instead
// of failing at the first read of a piece it cannot have whole.
struct Stream {
    explicit Stream(ByteSource& file) : bytes(file, 0) { FindCut(file); }

    void FindCut(ByteSource& file)
    {
        ByteStream chunks(file, 8);
        std::uint64_t at = 8;
        std::array<unsigned char, 8> header{};
        while (chunks.Read(header) == header.size()) {
            const std::uint64_t length = std::uint64_t{header[0]} << 24 | header[1] << 16 | header[2] << 8 | header[3];
            if (at + 8 + length + 4 > file.Size()) {
                const std::uint64_t left = file.Size() - (at + 8);
                cutAt = at;
                for (int i = 0; i < 4; ++i) told[static_cast<std::size_t>(i)] = static_cast<unsigned char>(left >> (24 - 8 * i));
                return;
            }
            chunks.Skip(length + 4);
            at += 8 + length + 4;
        }
    }

    ByteStream bytes;
    std::uint64_t position = 0;
    std::uint64_t cutAt = UINT64_MAX; // where the length of the chunk cut short is
    std::array<unsigned char, 4> told{};
    bool ended = false;
};

int ReadStream(spng_ctx*, void* user, void* into, std::size_t length)
{
    Stream& stream = *static_cast<Stream*>(user);
    auto* bytes = static_cast<unsigned char*>(into);
    const std::size_t got = stream.bytes.Read({bytes, length});
    for (std::uint64_t i = stream.cutAt; i < stream.cutAt + 4 && stream.cutAt != UINT64_MAX; ++i)
        if (i >= stream.position && i < stream.position + got)
            bytes[static_cast<std::size_t>(i - stream.position)] = stream.told[static_cast<std::size_t>(i - stream.cutAt)];
    stream.position += got;
    if (got == length) return 0;
    stream.ended = true;
    return SPNG_IO_EOF;
}

void ToArgb(const unsigned char* rgba, std::uint32_t* argb, int width)
{
    for (int x = 0; x < width; ++x, rgba += 4)
        argb[x] = static_cast<std::uint32_t>(rgba[3]) << 24 | static_cast<std::uint32_t>(rgba[0]) << 16
            | static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
}

class PngDecoder final : public FormatDecoder {
public:
    PngDecoder(Context context, std::unique_ptr<Stream> stream, const spng_ihdr& header,
               Orientation orientation)
        : context_(std::move(context)), stream_(std::move(stream)), orientation_(orientation),
          stored_{static_cast<int>(header.width), static_cast<int>(header.height)},
          interlaced_(header.interlace_method != SPNG_INTERLACE_NONE)
    {
    }

    int Width() const override { return Shown(stored_, orientation_).width; }
    int Height() const override { return Shown(stored_, orientation_).height; }
    bool Turned() const override { return orientation_ != Orientation::Upright; }
    bool TopDown() const override { return true; }

    RowPlan Plan(const Request& request) override { return {stored_, Stored(request, orientation_), orientation_}; }

    bool Decode(RowSink& sink) override
    {
        if (spng_decode_image(context_.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
            // Cut short before its first pixel: all of it is black.
            if (!stream_->ended) return false;
            for (int y = 0; y < stored_.height; ++y) sink.ConstantRow(y, OpaqueAlpha);
            return true;
        }
        return interlaced_ ? DecodeInterlaced(sink) : DecodeRows(sink);
    }

private:
    std::size_t RowBytes() const { return static_cast<std::size_t>(stored_.width) * 4; }

    bool DecodeRows(RowSink& sink)
    {
        std::vector<unsigned char> rgba(RowBytes());
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(stored_.width));
        for (int y = 0; y < stored_.height; ++y) {
            // Every row is decoded (each depends on the one before), only
            // those wanted are converted.
            const int status = spng_decode_row(context_.get(), rgba.data(), rgba.size());
            if (status != 0 && status != SPNG_EOI) {
                if (!stream_->ended) return false;
                for (; y < stored_.height; ++y) sink.ConstantRow(y, OpaqueAlpha);
                return true;
            }
            if (!sink.Wants(y)) continue;
            ToArgb(rgba.data(), argb.data(), stored_.width);
            sink.Row(y, argb.data());
        }
        return true;
    }

    // Seven passes over the whole picture: it is kept whole (its memory was
    // judged with the header), black where a file cut short left it.
    bool DecodeInterlaced(RowSink& sink)
    {
        const std::size_t stride = RowBytes();
        std::vector<unsigned char> image(stride * static_cast<std::size_t>(stored_.height));
        for (std::size_t at = 3; at < image.size(); at += 4) image[at] = 0xFF;
        for (;;) {
            spng_row_info row{};
            if (spng_get_row_info(context_.get(), &row) != 0) break;
            const int status = spng_decode_row(context_.get(), image.data() + stride * row.row_num, stride);
            if (status == SPNG_EOI) break;
            if (status != 0) {
                if (!stream_->ended) return false;
                break;
            }
        }
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(stored_.width));
        for (int y = 0; y < stored_.height; ++y) {
            if (!sink.Wants(y)) continue;
            ToArgb(image.data() + stride * static_cast<std::size_t>(y), argb.data(), stored_.width);
            sink.Row(y, argb.data());
        }
        return true;
    }

    Context context_;
    std::unique_ptr<Stream> stream_;
    Orientation orientation_;
    Size stored_;
    bool interlaced_;
};

} // namespace

OpenedFormat OpenPng(ByteSource& file)
{
    Context context(spng_ctx_new(0));
    if (!context) return {nullptr, Verdict::NotAPicture};
    auto stream = std::make_unique<Stream>(file);
    spng_ctx* png = context.get();
    if (spng_set_png_stream(png, ReadStream, stream.get()) != 0
        || spng_set_image_limits(png, static_cast<std::uint32_t>(MaxSide), static_cast<std::uint32_t>(MaxSide)) != 0
        || spng_set_chunk_limits(png, LargestChunk, AllChunks) != 0)
        return {nullptr, Verdict::NotAPicture};
    spng_ihdr header{};
    if (spng_get_ihdr(png, &header) != 0) return {nullptr, stream->ended ? Verdict::TooShort : Verdict::NotAPicture};
    const std::int64_t pixels = std::int64_t{header.width} * header.height;
    if (pixels > MaxPixels) return {nullptr, Verdict::NotAPicture};
    if (header.interlace_method != SPNG_INTERLACE_NONE && static_cast<std::uint64_t>(pixels) * 4 > MaxDecoderBytes)
        return {nullptr, Verdict::NotAPicture};
    // The chunks before the pixels: a palette, an eXIf.
    Orientation orientation = Orientation::Upright;
    spng_exif exif{};
    if (spng_get_exif(png, &exif) == 0)
        orientation = ExifOrientation({reinterpret_cast<const unsigned char*>(exif.data), exif.length});
    return {std::make_unique<PngDecoder>(std::move(context), std::move(stream), header, orientation),
            Verdict::Picture};
}

} // namespace wallturn::picture::detail
