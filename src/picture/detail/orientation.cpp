/*
 * Reads the orientation out of an EXIF block and applies it in two halves around the decoding.
 * Stored translates a request into the stored rows' terms before any pixel is written, and Upright
 * then moves the written pixels to where they are shown. Both take their swap and mirrorings from
 * TurnOf, so they must be given the same orientation, or the part kept and the turn no longer
 * match.
 */
#include "picture/detail/orientation.h"

#include <algorithm>
#include <string_view>

namespace wallturn::picture::detail {
namespace {

// Shown pixel (x, y) is stored pixel (fx, fy): with (u, v) = (y, x) where the
// sides swap and (x, y) otherwise, fx = width-1-u where mirrored across,
// fy = height-1-v where mirrored down, else u and v.
struct Turn {
    bool swap;
    bool acrossX;
    bool acrossY;
};

Turn TurnOf(Orientation orientation)
{
    switch (orientation) {
    case Orientation::Upright: break;
    case Orientation::Mirrored: return {false, true, false};
    case Orientation::HalfTurn: return {false, true, true};
    case Orientation::Flipped: return {false, false, true};
    case Orientation::Transposed: return {true, false, false};
    // With stored rows 3 high, shown (0, 0) reads stored (0, 2): the bottom left corner comes to
    // the top left.
    case Orientation::QuarterClockwise: return {true, false, true};
    case Orientation::Transversed: return {true, true, true};
    case Orientation::QuarterAnticlockwise: return {true, true, false};
    }
    return {false, false, false};
}

} // namespace

bool SwapsSides(Orientation orientation) { return TurnOf(orientation).swap; }

Size Shown(Size stored, Orientation orientation)
{
    return SwapsSides(orientation) ? Size{stored.height, stored.width} : stored;
}

Request Stored(const Request& upright, Orientation orientation)
{
    const Turn turn = TurnOf(orientation);
    Request stored = upright;
    if (turn.swap) {
        stored.scaledTo = {upright.scaledTo.height, upright.scaledTo.width};
        stored.keep = {upright.keep.y, upright.keep.x, upright.keep.height, upright.keep.width};
    }
    // Mirrored after the swap, because the mirrorings count along the stored sides. For
    // QuarterClockwise, scaledTo 60x80 with keep x 10, width 20 becomes 80x60 with keep y 10,
    // height 20, and then y = 60 - (10 + 20) = 30.
    if (turn.acrossX) stored.keep.x = stored.scaledTo.width - (stored.keep.x + stored.keep.width);
    if (turn.acrossY) stored.keep.y = stored.scaledTo.height - (stored.keep.y + stored.keep.height);
    return stored;
}

Pixels Upright(Pixels stored, Orientation orientation)
{
    if (orientation == Orientation::Upright) return stored;
    const Turn turn = TurnOf(orientation);
    Pixels shown;
    shown.width = turn.swap ? stored.height : stored.width;
    shown.height = turn.swap ? stored.width : stored.height;
    shown.argb.resize(stored.argb.size());
    const auto w = static_cast<std::size_t>(stored.width);
    std::uint32_t* out = shown.argb.data();
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            int u = turn.swap ? y : x;
            int v = turn.swap ? x : y;
            // Measured within the kept part alone: Stored has already mirrored where that part
            // lies in the whole picture.
            if (turn.acrossX) u = stored.width - 1 - u;
            if (turn.acrossY) v = stored.height - 1 - v;
            *out++ = stored.argb[static_cast<std::size_t>(v) * w + static_cast<std::size_t>(u)];
        }
    }
    return shown;
}

Orientation ExifOrientation(std::span<const unsigned char> tiff)
{
    // Some writers keep JPEG's "Exif\0\0" in front of the TIFF header.
    constexpr std::string_view jpegPrefix("Exif\0\0", 6);
    if (tiff.size() >= jpegPrefix.size() && std::equal(jpegPrefix.begin(), jpegPrefix.end(), tiff.begin()))
        tiff = tiff.subspan(jpegPrefix.size());
    if (tiff.size() < 8) return Orientation::Upright;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return Orientation::Upright;
    // Neither reader checks bounds, so each offset must be checked against the block's size before
    // it is read.
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? (tiff[at] | tiff[at + 1] << 8) : (tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2));
    };
    if (u16(2) != 42) return Orientation::Upright;
    // Held in 64 bits so that an offset near 2^32 cannot wrap round in the sums checked below.
    const std::uint64_t directory = u32(4);
    if (directory + 2 > tiff.size()) return Orientation::Upright;
    const std::uint32_t entries = u16(static_cast<std::size_t>(directory));
    constexpr std::uint32_t OrientationTag = 0x0112;
    constexpr std::uint32_t ShortType = 3;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + 2 + 12 * std::uint64_t{i};
        // A directory cut short is searched as far as its whole entries go.
        if (entry + 12 > tiff.size()) break;
        const auto at = static_cast<std::size_t>(entry);
        if (u16(at) != OrientationTag) continue;
        if (u16(at + 2) != ShortType || u32(at + 4) != 1) return Orientation::Upright;
        // A single short fills the first two of the value field's four bytes in either byte order,
        // so it is read as 16 bits.
        const std::uint32_t value = u16(at + 8);
        return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
    }
    return Orientation::Upright;
}

} // namespace wallturn::picture::detail
