#pragma once
// WebP files through libwebp: lossy, lossless, with alpha, and of an
// animation its first frame as it is first shown; turned upright as an EXIF
// chunk says.
#include "picture/byte_source.h"
#include "picture/detail/row_sink.h"

namespace wallturn::picture::detail {

// Reads the container of the WebP in `file` and the header of its
// bitstream and judges them.
OpenedFormat OpenWebP(ByteSource& file);

} // namespace wallturn::picture::detail
