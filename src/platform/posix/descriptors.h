#pragma once
// The POSIX handles the program holds: file descriptors and directory
// streams, each owned by the one UniqueHandle.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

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

// Writes all of `data` to `fd`, across short writes and interruptions;
// false once a write fails.
inline bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace wallturn::platform::posix
