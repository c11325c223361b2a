#pragma once
// Opening a picture file so that nothing but a regular file is ever read:
// the name is opened without blocking and the opened file itself is asked
// what it is, so a pipe, a device or a directory put in a picture's place
// (even between a check and the open) cannot stall or feed the program.
#include <memory>
#include <string>

#include "picture/byte_source.h"

namespace wallturn::picture {

enum class OpenFailure {
    None,
    CannotOpen,     // missing, not allowed, held elsewhere
    NotRegularFile, // a directory, a pipe, a device
    TooLarge,       // beyond MaxFileBytes
};

struct OpenedFile {
    std::unique_ptr<ByteSource> file; // null on failure
    OpenFailure failure = OpenFailure::None;
};

// One implementation per system, chosen by the build.
OpenedFile OpenFile(const std::string& path);

} // namespace wallturn::picture
