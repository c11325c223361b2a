#pragma once
// What the program and its picture module agree on: the module's file name
// and its one entry point. Built from the same sources at the same time, the
// two share the types; the entry's name carries a number that changes with
// its signature, so that a module of another build is refused by name.
#include <string>

#include "picture/detail/row_sink.h"

namespace wallturn::picture::detail {

inline constexpr char PictureModuleFile[] = "wallturn-pictures.so";
inline constexpr char PictureModuleEntryName[] = "wallturn_picture_module_open_2";

// No exception leaves the module: false, with its text in `error`, where
// opening the file threw. The decoder it gives catches what its own calls
// throw as well.
using PictureModuleEntry = bool (*)(Kind kind, ByteSource& file, OpenedFormat& opened, std::string& error);

} // namespace wallturn::picture::detail
