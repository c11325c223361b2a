/*
 * Builds a sockaddr_un during construction, from a path that fits as it is, or from a
 * /proc/self/fd name for a longer path or an open file; a failed step leaves valid_ false.
 */
#include "platform/posix/local_socket_address.h"

#include <fcntl.h>

#include <algorithm>

namespace wallturn::platform::posix {
namespace {

bool Fill(sockaddr_un& address, const std::string& text)
{
    // Equal length is refused too, so the zeroed address keeps a NUL after the text.
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::copy(text.begin(), text.end(), address.sun_path);
    return true;
}

} // namespace

LocalSocketAddress::LocalSocketAddress(OpenFile file)
{
    address_.sun_family = AF_UNIX;
    valid_ = file.fd >= 0 && Fill(address_, "/proc/self/fd/" + std::to_string(file.fd));
}

LocalSocketAddress::LocalSocketAddress(const std::string& path)
{
    address_.sun_family = AF_UNIX;
    // An embedded NUL would cut the path short and name another file.
    if (path.find('\0') != std::string::npos) return;
    if (Fill(address_, path)) {
        valid_ = true;
        return;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    folder_ = Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.Valid()) return;
    valid_ = Fill(address_, "/proc/self/fd/" + std::to_string(folder_.Get()) + "/" + path.substr(slash + 1));
}

} // namespace wallturn::platform::posix
