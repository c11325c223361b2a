#pragma once
// Where a format's decoder hands its rows: every row of the picture exactly
// once, in the order the file stores them.
#include <cstdint>
#include <memory>

#include "picture/detail/orientation.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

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
            scratch[x] = 0xFF000000u | static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 | bgr[0];
        Row(y, scratch);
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
};

} // namespace wallturn::picture::detail

namespace wallturn::picture::detail {

// A file opened by the decoder of its kind, or the reason it was refused.
struct OpenedFormat {
    std::unique_ptr<FormatDecoder> decoder; // null when refused
    Verdict refusal = Verdict::NotAPicture;
};

} // namespace wallturn::picture::detail
