/*
 * Turns the start at log-in on and off by putting a desktop entry into the autostart folder or
 * unlinking it. The factory supplies the config home and the running executable's path, which is
 * quoted and then escaped on its way into the Exec line. Nothing is cached: Enabled looks at the
 * disk each time, and SetEnabled renames a finished temporary file into place.
 */
#include "platform/posix/log_in_start_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <system_error>
#include <filesystem>

#include "platform/posix/descriptors.h"
#include "platform/posix/profile_service_posix.h"

namespace wallturn::platform::posix {

namespace {

// The program's path as one argument of the entry's Exec key: quoted, with
// the characters that stay special inside the quotes escaped.
std::string QuotedArgument(std::string_view path)
{
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A value of the desktop entry: its own escapes (a backslash doubled, a
// line break as \n) and '%' doubled, as the Exec key wants it outside a
// field code.
std::string EntryValue(std::string_view text)
{
    // Works on the argument after quoting, so the escapes add up: a '$' in the path arrives as \$
    // and leaves as \\$, and one backslash ends up as four.
    std::string value;
    for (const char c : text) {
        if (c == '\\') value += "\\\\";
        else if (c == '\n') value += "\\n";
        else if (c == '%') value += "%%";
        else value += c;
    }
    return value;
}

std::string RunningProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("wallturn") : self.string();
}

} // namespace

std::string AutostartEntry(const std::string& programPath)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Wallturn\n"
           "Comment=Rotate the desktop wallpaper through a folder of pictures\n"
           "Exec=" +
           EntryValue(QuotedArgument(programPath)) +
           " --hidden\n"
           "Icon=wallturn\n"
           "Terminal=false\n";
}

// The entry path is built from folder_, which must therefore stay declared before it.
PosixLogInStart::PosixLogInStart(std::string configHome, std::string programPath)
    : folder_(configHome.empty() ? std::string() : configHome + "/autostart"),
      entryPath_(folder_.empty() ? std::string("autostart/wallturn.desktop") : folder_ + "/wallturn.desktop"),
      programPath_(std::move(programPath))
{
}

bool PosixLogInStart::Enabled()
{
    struct stat info {};
    return !folder_.empty() && ::stat(entryPath_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixLogInStart::SetEnabled(bool enabled)
{
    if (folder_.empty()) return false;
    if (!enabled) return ::unlink(entryPath_.c_str()) == 0 || errno == ENOENT;

    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return false;
    // The temporary file sits beside the entry, since a rename cannot cross file systems; its name
    // does not end in .desktop.
    std::string temp = entryPath_ + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file with mode 0600, hence the fchmod. The text is flushed before the
    // rename, so a crash does not leave an empty entry under the final name.
    const bool complete =
        ::fchmod(fd, 0644) == 0 && WriteAll(fd, AutostartEntry(programPath_)) && ::fsync(fd) == 0;
    // Closed even when a step above failed, so the descriptor never leaks.
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed || ::rename(temp.c_str(), entryPath_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace wallturn::platform::posix

namespace wallturn::platform {

std::unique_ptr<LogInStart> CreateLogInStart()
{
    return std::make_unique<posix::PosixLogInStart>(posix::ConfigHomeDirectory(), posix::RunningProgram());
}

} // namespace wallturn::platform
