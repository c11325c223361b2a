#pragma once
// The POSIX handles the program holds: file descriptors and directory
// streams, each owned by the one UniqueHandle.
#include <dirent.h>
#include <unistd.h>

#include "platform/common/unique_handle.h"

namespace wallturn::platform::posix {

struct DescriptorTraits {
    using Handle = int;
    static constexpr int Invalid() { return -1; }
    static bool Close(int fd) { return ::close(fd) == 0; }
};
using Descriptor = UniqueHandle<DescriptorTraits>;

struct DirectoryStreamTraits {
    using Handle = DIR*;
    static constexpr DIR* Invalid() { return nullptr; }
    static bool Close(DIR* dir) { return ::closedir(dir) == 0; }
};
using DirectoryStream = UniqueHandle<DirectoryStreamTraits>;

} // namespace wallturn::platform::posix
