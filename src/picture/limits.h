#pragma once
// The one set of limits every picture is held to, whoever reads it: the
// preview, the check before a desktop change and the desktops that draw it.
#include <cstdint>

namespace wallturn::picture {

// A larger file is not taken for a picture: no real wallpaper comes close,
// and it keeps a reader from walking through a disk image.
inline constexpr std::uint64_t MaxFileBytes = 512u * 1024u * 1024u;
// Sides and pixel count a header may declare. The reader's memory does not
// grow with them (it holds the output and a few rows); they keep the
// arithmetic of a hostile header far from overflow and the time spent on a
// file that claims more than it holds short.
inline constexpr std::int64_t MaxSide = 65535;
inline constexpr std::int64_t MaxPixels = 100'000'000;
// Most pixels a caller may have written at once (4 bytes each): enough for
// the full size of any picture accepted.
inline constexpr std::int64_t MaxOutputPixels = MaxPixels;
// The largest side a caller may scale a picture to, of which it keeps a part:
// a narrow picture filling a screen grows far along its long side.
inline constexpr std::int64_t MaxScaledSide = 1 << 24;

// The most a decoder may hold beside its output, judged from the headers
// before any pixel is decoded and whatever size is asked for, so that the
// preview and a desktop change always agree. What counts: the coefficients
// of a JPEG stored in several scans (progressive), the whole picture of an
// interlaced PNG and of a WebP without lossy rows to stream (lossless, or
// with alpha), the file itself where a library needs all of it at once
// (WebP). A 24-megapixel progressive photo in full colour (137 MiB of
// coefficients) fits; the 4 KB progressive JPEG that claims 10000 x 10000
// pixels (190 MiB even in grey) does not. The libraries' own limits are set
// from it too, behind this check.
inline constexpr std::uint64_t MaxDecoderBytes = 160u * 1024u * 1024u;

} // namespace wallturn::picture
