#include "platform/posix/desktop/picture_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QByteArray>

namespace wallturn::platform::desktop {
namespace {

std::optional<QByteArray> ReadRegularFile(const std::string& path)
{
    // Non-blocking, so that a FIFO with no writer cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0
        || static_cast<std::size_t>(info.st_size) > MaxPictureFileSize)
        return std::nullopt;

    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        filled += count;
    }
    // A file that shrank while being read is taken as far as it went.
    bytes.truncate(filled);
    return bytes;
}

} // namespace

std::optional<Picture> LoadPicture(const std::string& path)
{
    if (path.empty()) return std::nullopt;
    std::error_code error;
    // Lexical only: the name stays the one the user gave, links and all.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::nullopt;

    // Read here rather than by name through Qt, which would pass the name
    // through the locale's text codec and could lose bytes of it.
    std::optional<QByteArray> bytes = ReadRegularFile(absolute.string());
    if (!bytes) return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    if (image.isNull()) return std::nullopt;
    return Picture{absolute.string(), std::move(image)};
}

} // namespace wallturn::platform::desktop
