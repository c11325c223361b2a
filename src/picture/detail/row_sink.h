#pragma once
// Where a format's decoder hands its rows: every row of the picture exactly
// once, in the order the file stores them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/detail/orientation.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

// Alpha is not shown: every pixel the reader gives carries this alpha, which
// is also opaque black.
inline constexpr std::uint32_t OpaqueAlpha = 0xFF000000u;

// Where a resampler writes its `width` x `height` output: `into` when the
// caller gives one, else `own`, made that size and opaque black.
inline std::uint32_t* OutputPixels(Pixels& own, int width, int height, std::uint32_t* into)
{
    own.width = width;
    own.height = height;
    if (into) return into;
    own.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), OpaqueAlpha);
    return own.argb.data();
}

class RowSink {
public:
    virtual ~RowSink() = default;
    // Whether row `y` (0 = top) is written at all: a decoder may leave out
    // the work of converting a row nobody wants, not the reading.
    virtual bool Wants(int y) const = 0;
    // `argb` holds the picture's width of pixels.
    virtual void Row(int y, const std::uint32_t* argb) = 0;
    // The same for opaque pixels as 24-bit files store them (blue, green,
    // red), for a sink that can take them without a conversion first;
    // `scratch` holds the picture's width of pixels.
    virtual void RowBgr(int y, const unsigned char* bgr, std::uint32_t* scratch, int width)
    {
        for (int x = 0; x < width; ++x, bgr += 3)
            scratch[x] = OpaqueAlpha | static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 | bgr[0];
        Row(y, scratch);
    }
    // `count` rows of RowBgr as a file stores them one after the other,
    // `stride` bytes apart: image row `y` first, then `y + step`, and so on
    // (`step` is 1 or -1). A sink that sums rows can walk its sums once for
    // them all instead of once a row.
    virtual void RowsBgr(int y, int step, int count, const unsigned char* bgr, std::size_t stride, std::uint32_t* scratch,
                         int width)
    {
        for (int i = 0; i < count; ++i) RowBgr(y + i * step, bgr + static_cast<std::size_t>(i) * stride, scratch, width);
    }
    // A row of one colour, without spelling it out (the rest of a run-length
    // picture that ended early, a skipped row).
    virtual void ConstantRow(int y, std::uint32_t argb) = 0;
};

// How a decoder's rows come for a request: their size (a decoder may
// scale while it decodes), the request in the terms of those rows, and how
// what is written of them is turned upright.
struct RowPlan {
    Size rows;
    Request request;
    Orientation orientation = Orientation::Upright;
};

// One kind of picture file, opened and its header checked.
class FormatDecoder {
public:
    virtual ~FormatDecoder() = default;
    // The picture as it is shown (turned upright).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Whether rows come top row first; otherwise bottom row first.
    virtual bool TopDown() const = 0;
    // Readies the decoding for `request` (in the shown picture's terms).
    // Without a plan, rows come at whatever size is cheapest: for a sink
    // that only needs the verdict.
    virtual RowPlan Plan(const Request& request) { return {{Width(), Height()}, request, Orientation::Upright}; }
    // Hands every row to `sink`; false when the file turns out not to be a
    // picture after all.
    virtual bool Decode(RowSink& sink) = 0;
    // Whether Decode may run on two threads at once, each with a sink of
    // its own: each then reads only the rows its sink wants (rows that lie
    // apart in the file, not one stream), and Decode changes nothing of the
    // decoder's.
    virtual bool RowsReadApart() const { return false; }
    // Whether the file records an orientation other than upright: a
    // program that reads it without applying that shows it turned.
    virtual bool Turned() const { return false; }
};

} // namespace wallturn::picture::detail

namespace wallturn::picture::detail {

// A file opened by the decoder of its kind, or the reason it was refused.
struct OpenedFormat {
    std::unique_ptr<FormatDecoder> decoder; // null when refused
    Verdict refusal = Verdict::NotAPicture;
};

} // namespace wallturn::picture::detail
