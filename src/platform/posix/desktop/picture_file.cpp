#include "platform/posix/desktop/picture_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "picture/picture.h"

namespace wallturn::platform::desktop {
namespace {

// Why the reader could not open `path`: asked again of the system, as the
// reader keeps only that it could not.
std::string WhyNotOpened(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::string("cannot be opened: ") + std::strerror(errno);
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    return folder ? "is a folder, not a picture file" : "is not a regular file";
}

std::string Refusal(const picture::Reading& reading, const std::string& path, picture::Kinds shown)
{
    switch (reading.verdict) {
    case picture::Verdict::Picture: break;
    case picture::Verdict::Empty: return "the file is empty";
    case picture::Verdict::UnknownExtension:
        return (shown == picture::BitmapsOnly ? "not a bitmap (." : "not a picture of a kind the list shows (.") +
               reading.extension + ")";
    case picture::Verdict::CannotOpen: return WhyNotOpened(path);
    case picture::Verdict::TooShort: return "the file ends inside its header";
    case picture::Verdict::NotAPicture: break;
    }
    // The reader lacked its decoders' module: that, not the file, is wrong.
    if (!reading.problem.empty()) return reading.problem;
    return "not a bitmap the program can read";
}

} // namespace

CheckedPicture CheckPicture(const std::string& path, picture::Kinds shown)
{
    if (path.empty()) return {std::nullopt, "no picture named: the wallpaper path is empty"};
    std::error_code error;
    // Lexical only: the name stays the one the user gave, links and all.
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (error) return {std::nullopt, path + ": " + error.message()};
    // A folder's path, as an empty folder leaves it: no file is named.
    if (absolute.back() == '/') return {std::nullopt, absolute + ": names a folder, not a picture file"};
    // Read through without keeping a pixel: the verdict alone is wanted here.
    const picture::Reading reading = picture::Read(absolute, "/", nullptr, shown);
    if (reading.verdict == picture::Verdict::Picture) return {Picture{absolute, shown, reading.kind, reading.turned}, {}};
    return {std::nullopt, absolute + ": " + Refusal(reading, absolute, shown)};
}

} // namespace wallturn::platform::desktop
