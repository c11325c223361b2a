#pragma once
// A picture's rows written into the size asked for. A large picture whose
// rows lie apart in the file is read in two halves at once, each front to
// back on a thread of its own into its half of the output rows: copying the
// file into memory, which alone takes more than half of a preview's time,
// then runs on two cores, and so does the summing, each on the bytes its own
// core copied. (Reading ahead on a second thread for one that sums was
// measured slower: every byte then crosses from one core's cache to the
// other's, and a piece handed over wakes a sleeping thread.)
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "picture/detail/resampler.h"
#include "picture/detail/row_sink.h"
#include "picture/detail/smooth_resampler.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

// Below this a picture is read by one thread: starting a second (tens of
// microseconds, more under Wine) would take much of what halving saves.
inline constexpr std::int64_t HalvesFromPixels = 2'000'000;

// Reads the rows of `decoder`'s picture (of `size`) into `request`'s pixels
// through a `Sampler` (Resampler or SmoothResampler); false when the file
// turns out not to be a picture after all.
template <typename Sampler>
bool ReadRowsWith(FormatDecoder& decoder, Size size, const Request& request, Pixels& pixels)
{
    const bool halves = decoder.RowsReadApart() && request.keep.height >= 2
        && std::int64_t{size.width} * size.height >= HalvesFromPixels;
    if (!halves) {
        Sampler whole(size, request);
        if (!decoder.Decode(whole)) return false;
        pixels = whole.Take();
        return true;
    }
    Pixels out{request.keep.width, request.keep.height,
               std::vector<std::uint32_t>(static_cast<std::size_t>(request.keep.width) * static_cast<std::size_t>(request.keep.height),
                                          OpaqueAlpha)};
    Request top = request;
    top.keep.height = request.keep.height / 2;
    Request bottom = request;
    bottom.keep.y += top.keep.height;
    bottom.keep.height -= top.keep.height;
    Sampler upper(size, top, out.argb.data());
    Sampler lower(size, bottom, out.argb.data() + static_cast<std::size_t>(top.keep.height) * static_cast<std::size_t>(out.width));

    bool lowerRead = false;
    std::exception_ptr lowerFailed;
    const auto readLower = [&] {
        try {
            lowerRead = decoder.Decode(lower);
        } catch (...) {
            lowerFailed = std::current_exception();
        }
    };
    bool upperRead = false;
    {
        std::jthread other; // joined before the halves go, however this ends
        try {
            other = std::jthread(readLower);
        } catch (const std::system_error&) {
            // No thread to spare: the halves one after the other.
            readLower();
        }
        upperRead = decoder.Decode(upper);
    }
    if (lowerFailed) std::rethrow_exception(lowerFailed);
    if (!upperRead || !lowerRead) return false;
    pixels = std::move(out);
    return true;
}

inline bool ReadRows(FormatDecoder& decoder, Size size, const Request& request, Pixels& pixels)
{
    return WantsSmooth(size, request) ? ReadRowsWith<SmoothResampler>(decoder, size, request, pixels)
                                      : ReadRowsWith<Resampler>(decoder, size, request, pixels);
}

} // namespace wallturn::picture::detail
