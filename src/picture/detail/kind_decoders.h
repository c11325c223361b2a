#pragma once
// The decoders of the kinds beside bitmaps (JPEG, PNG, WebP). Their
// libraries cost every start that links them, so on Linux the program
// keeps them in a module of its own (the picture module,
// posix/picture_module.cpp) that it loads when such a file is first to be
// decoded; the tests, the benchmarks and the Windows program link them in.
// Which of the two a build gets is chosen in CMake (src/picture's
// CMakeLists.txt): kind_decoders_linked.cpp or posix/kind_decoders_loaded.cpp.
#include <string>

#include "picture/byte_source.h"
#include "picture/detail/row_sink.h"

namespace wallturn::picture::detail {

// Opens `file`, whose content is of `kind` (not Bitmap), with its decoder.
// Where the decoder cannot be had, the file is refused and `problem` says
// why.
OpenedFormat OpenKind(Kind kind, ByteSource& file, std::string& problem);

} // namespace wallturn::picture::detail
