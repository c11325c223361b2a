#include "picture/detail/webp_decoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "picture/detail/orientation.h"
#include "picture/limits.h"

namespace wallturn::picture::detail {
namespace {

constexpr std::uint32_t Clear = 0; // an animation's canvas before its first frame
// Enough of the file to hold its container's header and its bitstream's.
constexpr std::size_t HeadBytes = 64 * 1024;
// An EXIF block holds its orientation near its start.
constexpr std::size_t ExifBytes = 64 * 1024;
constexpr std::uint32_t ExifFlag = 0x08; // in the VP8X chunk's flags

std::uint32_t U32(const unsigned char* at)
{
    return at[0] | static_cast<std::uint32_t>(at[1]) << 8 | static_cast<std::uint32_t>(at[2]) << 16
        | static_cast<std::uint32_t>(at[3]) << 24;
}

// The orientation in the EXIF chunk of an extended file, found by walking
// its chunks' headers.
Orientation ReadOrientation(ByteSource& file, const std::vector<unsigned char>& head)
{
    constexpr int MostChunks = 100'000;
    if (head.size() < 30 || std::string_view(reinterpret_cast<const char*>(head.data()) + 12, 4) != "VP8X"
        || (head[20] & ExifFlag) == 0)
        return Orientation::Upright;
    std::uint64_t at = 12;
    for (int chunk = 0; chunk < MostChunks && at + 8 <= file.Size(); ++chunk) {
        std::array<unsigned char, 8> header{};
        if (file.ReadAt(at, header) != header.size()) break;
        const std::uint32_t size = U32(header.data() + 4);
        if (std::string_view(reinterpret_cast<const char*>(header.data()), 4) == "EXIF") {
            std::vector<unsigned char> exif(std::min<std::size_t>(size, ExifBytes));
            exif.resize(file.ReadAt(at + 8, exif));
            return ExifOrientation(exif);
        }
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return Orientation::Upright;
}

struct DecoderDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};
struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// A bitstream decoded into `into` (width x height words): of its own size
// `own`, the part `crop` (all of it when empty), scaled by libwebp to `to`
// when that differs. Returns how many rows it reached, or -1 when it is no
// picture; a bitstream cut short reaches fewer rows.
int DecodeInto(const std::uint8_t* data, std::size_t size, std::vector<std::uint32_t>& into, Size to, Size own,
               Rect crop = {})
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return -1;
    if (crop.width > 0) {
        config.options.use_cropping = 1;
        config.options.crop_left = crop.x;
        config.options.crop_top = crop.y;
        config.options.crop_width = crop.width;
        config.options.crop_height = crop.height;
    } else if (to != own) {
        config.options.use_scaling = 1;
        config.options.scaled_width = to.width;
        config.options.scaled_height = to.height;
    }
    into.assign(static_cast<std::size_t>(to.width) * static_cast<std::size_t>(to.height), OpaqueAlpha);
    // Blue, green, red, alpha bytes: 0xAARRGGBB words on a little-endian machine.
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(into.data());
    config.output.u.RGBA.stride = to.width * 4;
    config.output.u.RGBA.size = into.size() * 4;
    const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder) return -1;
    const VP8StatusCode status = WebPIUpdate(decoder.get(), data, size);
    if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) return -1;
    int reached = 0;
    if (!WebPIDecGetRGB(decoder.get(), &reached, nullptr, nullptr, nullptr)) reached = 0;
    return status == VP8_STATUS_OK ? to.height : std::clamp(reached, 0, to.height);
}

class WebPDecoder final : public FormatDecoder {
public:
    WebPDecoder(ByteSource& file, const WebPBitstreamFeatures& features, Orientation orientation)
        : file_(file), stored_{features.width, features.height}, alpha_(features.has_alpha != 0),
          animated_(features.has_animation != 0), orientation_(orientation)
    {
        // Unplanned, only the verdict is wanted: libwebp decodes it all but
        // writes a few pixels.
        rows_ = animated_ ? stored_ : Size{std::min(stored_.width, 16), std::min(stored_.height, 16)};
    }

    int Width() const override { return Shown(stored_, orientation_).width; }
    int Height() const override { return Shown(stored_, orientation_).height; }
    bool Turned() const override { return orientation_ != Orientation::Upright; }
    bool TopDown() const override { return true; }

    RowPlan Plan(const Request& request) override
    {
        const Request stored = Stored(request, orientation_);
        crop_ = {};
        // At its own size, libwebp writes only the part asked for (the root
        // window's screen) and stops after its last row: with a margin, as
        // the colours at the edge of what it writes are drawn from the pixels
        // beside them, which it leaves out (its chroma is at half size).
        if (!animated_ && stored.scaledTo == stored_) {
            constexpr int Margin = 4;
            const Rect& keep = stored.keep;
            const int left = std::max(0, keep.x - Margin) & ~1;
            const int top = std::max(0, keep.y - Margin) & ~1;
            const int right = std::min(stored_.width, keep.x + keep.width + Margin);
            const int bottom = std::min(stored_.height, keep.y + keep.height + Margin);
            crop_ = {left, top, right - left, bottom - top};
            rows_ = {crop_.width, crop_.height};
            return {rows_, {rows_, {keep.x - left, keep.y - top, keep.width, keep.height}}, orientation_};
        }
        // libwebp shrinks as it decodes where it can shrink alike: not with
        // alpha, which its scaling mixes into the colours, nor an animation,
        // whose frame lies somewhere on its canvas.
        rows_ = stored_;
        if (!alpha_ && !animated_)
            rows_ = {std::min(stored.scaledTo.width, stored_.width), std::min(stored.scaledTo.height, stored_.height)};
        return {rows_, stored, orientation_};
    }

    bool Decode(RowSink& sink) override
    {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(file_.Size()));
        data.resize(file_.ReadAt(0, data));
        return animated_ ? DecodeFirstFrame(data, sink) : DecodeStill(data, sink);
    }

private:
    bool DecodeStill(const std::vector<std::uint8_t>& data, RowSink& sink)
    {
        std::vector<std::uint32_t> pixels;
        const int reached = DecodeInto(data.data(), data.size(), pixels, rows_, stored_, crop_);
        if (reached < 0) return false;
        for (int y = 0; y < rows_.height; ++y) {
            if (y >= reached)
                sink.ConstantRow(y, OpaqueAlpha);
            else if (sink.Wants(y))
                sink.Row(y, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rows_.width));
        }
        return true;
    }

    // The first frame on the canvas, as an animation first shows it: where
    // it blends, over a clear canvas, so its clear pixels are clear. A file
    // cut short within it is black from where its data ends.
    bool DecodeFirstFrame(const std::vector<std::uint8_t>& data, RowSink& sink)
    {
        const WebPData whole{data.data(), data.size()};
        WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
        const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemuxPartial(&whole, &state));
        if (!demux || state == WEBP_DEMUX_PARSE_ERROR) return false;
        std::vector<std::uint32_t> pixels;
        Rect at;
        int shownRows = 0; // canvas rows before the data ended
        WebPIterator frame{};
        if (WebPDemuxGetFrame(demux.get(), 1, &frame)) {
            at = {frame.x_offset, frame.y_offset, frame.width, frame.height};
            const bool blends = frame.blend_method == WEBP_MUX_BLEND;
            const bool fits = at.x >= 0 && at.y >= 0 && at.x + at.width <= stored_.width && at.y + at.height <= stored_.height;
            const int reached = fits ? DecodeInto(frame.fragment.bytes, frame.fragment.size, pixels, {at.width, at.height},
                                                  {at.width, at.height})
                                     : -1;
            WebPDemuxReleaseIterator(&frame);
            if (reached < 0) return false;
            shownRows = reached == at.height ? stored_.height : at.y + reached;
            if (blends)
                for (std::uint32_t& p : pixels) p = (p >> 24) == 0 ? Clear : p;
        } else if (state == WEBP_DEMUX_DONE) {
            return false; // whole, and without a frame
        }
        std::vector<std::uint32_t> row(static_cast<std::size_t>(stored_.width), Clear);
        for (int y = 0; y < stored_.height; ++y) {
            const int inFrame = y - at.y;
            if (y >= shownRows) {
                sink.ConstantRow(y, OpaqueAlpha);
            } else if (inFrame < 0 || inFrame >= at.height) {
                sink.ConstantRow(y, Clear);
            } else if (sink.Wants(y)) {
                std::copy_n(pixels.data() + static_cast<std::size_t>(inFrame) * static_cast<std::size_t>(at.width),
                            at.width, row.begin() + at.x);
                sink.Row(y, row.data());
            }
        }
        return true;
    }

    ByteSource& file_;
    Size stored_;
    bool alpha_;
    bool animated_;
    Orientation orientation_;
    Size rows_;
    Rect crop_; // of the stored picture, when only a part of it is decoded
};

} // namespace

OpenedFormat OpenWebP(ByteSource& file)
{
    std::vector<unsigned char> head(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), HeadBytes)));
    head.resize(file.ReadAt(0, head));
    WebPBitstreamFeatures features{};
    VP8StatusCode status = WebPGetFeatures(head.data(), head.size(), &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA && head.size() < file.Size()) {
        // A large chunk (a colour profile) before the bitstream.
        head.resize(static_cast<std::size_t>(file.Size()));
        head.resize(file.ReadAt(0, head));
        status = WebPGetFeatures(head.data(), head.size(), &features);
    }
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) return {nullptr, Verdict::TooShort};
    if (status != VP8_STATUS_OK) return {nullptr, Verdict::NotAPicture};
    const std::int64_t width = features.width;
    const std::int64_t height = features.height;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide || width * height > MaxPixels)
        return {nullptr, Verdict::NotAPicture};
    // The whole file is held while it is decoded; a lossless bitstream is
    // decoded whole inside libwebp, and what is not shrunk as it is decoded
    // (alpha, an animation's frame) is written whole before it is read.
    constexpr int Lossless = 2;
    const auto whole = static_cast<std::uint64_t>(width * height) * 4;
    std::uint64_t needed = file.Size();
    if (features.format == Lossless || features.has_alpha || features.has_animation) needed += whole;
    if (features.has_alpha || features.has_animation) needed += whole;
    if (needed > MaxDecoderBytes) return {nullptr, Verdict::NotAPicture};
    return {std::make_unique<WebPDecoder>(file, features, ReadOrientation(file, head)), Verdict::Picture};
}

} // namespace wallturn::picture::detail
