#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "picture/file_source.h"
#include "picture/limits.h"

namespace wallturn::picture {
namespace {

class PosixFile final : public ByteSource {
public:
    PosixFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::uint64_t Size() const override { return size_; }

    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        std::size_t copied = 0;
        // An offset at or past the end reads nothing. The test also keeps the unsigned subtraction
        // below from wrapping.
        while (copied < into.size() && offset + copied < size_) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(into.size() - copied, size_ - offset - copied));
            // pread leaves the file's position alone, so two threads may read at once.
            const ssize_t got = ::pread(fd_, into.data() + copied, wanted, static_cast<off_t>(offset + copied));
            // Interrupted by a signal before any byte was read: try again.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break; // shrunk since it was opened, or unreadable
            copied += static_cast<std::size_t>(got);
        }
        // Fewer bytes than asked is the only sign of an end or an error.
        return copied;
    }

private:
    int fd_;
    std::uint64_t size_;
};

} // namespace

OpenedFile OpenFile(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for
    // one. Regular files read the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {nullptr, OpenFailure::CannotOpen};
    // Asks the descriptor, not the path, which could name another file by now.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return {nullptr, OpenFailure::CannotOpen};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {nullptr, OpenFailure::NotRegularFile};
    }
    if (static_cast<std::uint64_t>(info.st_size) > MaxFileBytes) {
        ::close(fd);
        return {nullptr, OpenFailure::TooLarge};
    }
    return {std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(info.st_size)), OpenFailure::None};
}

} // namespace wallturn::picture
