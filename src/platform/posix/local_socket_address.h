#pragma once
// The address of a Unix domain socket by its path, of any length. A path
// that does not fit into sun_path (about 107 bytes) is reached through a
// descriptor of its folder, as /proc/self/fd/N/name, which this object keeps
// open for as long as the address is used.
#include <string>

#include <sys/socket.h>
#include <sys/un.h>

#include "platform/posix/descriptors.h"

namespace wallturn::platform::posix {

class LocalSocketAddress {
public:
    explicit LocalSocketAddress(const std::string& path);
    // The socket file open as `fd` (with O_PATH): the address names that
    // very file, as /proc/self/fd/N, whatever its name names by now, and
    // never anything a link there leads to. The descriptor is the caller's.
    struct OpenFile {
        int fd;
    };
    explicit LocalSocketAddress(OpenFile file);
    LocalSocketAddress(const LocalSocketAddress&) = delete;
    LocalSocketAddress& operator=(const LocalSocketAddress&) = delete;

    // False for an empty path, a name too long even on its own, or a folder
    // that cannot be opened.
    bool Valid() const { return valid_; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Size() const { return sizeof address_; }

private:
    sockaddr_un address_{};
    Descriptor folder_;
    bool valid_ = false;
};

} // namespace wallturn::platform::posix
