#pragma once
// Windows and OS/2 bitmap files: every header version real files use (OS/2
// 1.x, OS/2 2.x in its short and full forms, the Windows information header
// and its versions 2 to 5), 1, 2, 4, 8, 16, 24 and 32 bits a pixel, colour
// masks with or without alpha, and 4- and 8-bit run lengths.
#include "picture/byte_source.h"
#include "picture/detail/row_sink.h"
#include "picture/picture.h"

namespace wallturn::picture::detail {

// Checks the headers of the bitmap in `file` (at least one byte long) and
// readies its decoding; nothing beyond the headers and the colour table is
// read yet.
OpenedFormat OpenBitmap(ByteSource& file);

} // namespace wallturn::picture::detail
