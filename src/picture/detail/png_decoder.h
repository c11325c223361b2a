#pragma once
// PNG files through libspng: every colour type and bit depth (16 bits kept
// to their high 8), palettes with transparency, interlaced or not, turned
// upright as an eXIf chunk before the pixels says.
#include "picture/byte_source.h"
#include "picture/detail/row_sink.h"

namespace wallturn::picture::detail {

// Reads the chunks of the PNG in `file` up to its pixels and judges them.
OpenedFormat OpenPng(ByteSource& file);

} // namespace wallturn::picture::detail
