#pragma once
// How a photo is turned to stand upright: the orientation a camera records
// (the EXIF Orientation tag, 1 to 8), applied to what the reader writes, not
// to the file's rows, so that no whole picture is held to turn it.
#include <cstdint>
#include <span>

#include "picture/picture.h"

namespace wallturn::picture::detail {

// The stored rows shown as they are (1), mirrored left to right (2),
// turned half round (3), mirrored top to bottom (4), mirrored along the
// top-left to bottom-right diagonal (5), turned a quarter clockwise (6),
// mirrored along the other diagonal (7), turned a quarter anticlockwise (8).
enum class Orientation : std::uint8_t {
    Upright = 1,
    Mirrored,
    HalfTurn,
    Flipped,
    Transposed,
    QuarterClockwise,
    Transversed,
    QuarterAnticlockwise,
};

// Whether the stored picture's sides swap when it is shown.
bool SwapsSides(Orientation orientation);

// The size shown of a picture stored at `stored`.
Size Shown(Size stored, Orientation orientation);

// `upright`, a request in the shown picture's terms, in the stored rows'
// terms: the part kept is the same pixels.
Request Stored(const Request& upright, Orientation orientation);

// The pixels written for Stored(request), turned as shown.
Pixels Upright(Pixels stored, Orientation orientation);

// The orientation an EXIF block records (its TIFF header first, as PNG's and
// WebP's EXIF chunks hold it; JPEG's APP1 after its "Exif\0\0"); Upright when
// it records none or cannot be read.
Orientation ExifOrientation(std::span<const unsigned char> tiff);

} // namespace wallturn::picture::detail
