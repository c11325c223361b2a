#pragma once
// JPEG files through libjpeg-turbo: baseline, progressive and arithmetic
// coded, grey, colour at any chroma subsampling, CMYK and YCCK (Adobe's
// inverted form and the plain one). Decoded at the smallest of libjpeg's
// M/8 scales that still covers the size asked for, turned upright as the
// EXIF orientation says.
#include "picture/byte_source.h"
#include "picture/detail/row_sink.h"

namespace wallturn::picture::detail {

// Reads the headers of the JPEG in `file` up to its first scan and judges
// them, the memory its decoding needs among them.
OpenedFormat OpenJpeg(ByteSource& file);

} // namespace wallturn::picture::detail
