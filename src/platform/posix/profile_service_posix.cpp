#include "platform/posix/profile_service_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/common/ini_document.h"
#include "platform/posix/descriptors.h"

namespace wallturn::platform {

namespace posix {

namespace {

constexpr std::string_view kSettingsFolder = "wallturn";

std::string JoinPath(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

bool IsBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

Descriptor OpenDirectory(const std::string& path)
{
    return Descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Creates `path` and its missing parents, each with mode 0700.
bool MakeDirectories(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

enum class LoadStatus { Loaded, Missing, SymbolicLink, Unusable };

struct LoadedFile {
    LoadStatus status = LoadStatus::Unusable;
    std::string text;
    struct stat info {};
};

// Reads a whole regular file of at most MaxFileSize bytes. Anything else
// (a directory, a device, no permission, a file too large) is Unusable.
// O_NONBLOCK keeps a FIFO put in the file's place from hanging the open.
LoadedFile LoadFile(int directoryFd, const char* name, int extraFlags)
{
    constexpr std::size_t limit = PosixProfileService::MaxFileSize;
    LoadedFile file;
    Descriptor fd(::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags));
    if (!fd.Valid()) {
        if (errno == ENOENT)
            file.status = LoadStatus::Missing;
        else if (errno == ELOOP && (extraFlags & O_NOFOLLOW))
            file.status = LoadStatus::SymbolicLink;
        return file;
    }
    if (::fstat(fd.Get(), &file.info) != 0 || !S_ISREG(file.info.st_mode) || file.info.st_size < 0 ||
        static_cast<std::uintmax_t>(file.info.st_size) > limit)
        return file;

    // One byte more than the size, so the read that meets the end needs no
    // resize; a file that grows meanwhile is still capped at the limit.
    std::string text(static_cast<std::size_t>(file.info.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) text.resize(std::min(text.size() * 2, limit + 1));
        const ssize_t count = ::read(fd.Get(), text.data() + got, text.size() - got);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return file;
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
        if (got > limit) return file;
    }
    text.resize(got);
    file.text = std::move(text);
    file.status = LoadStatus::Loaded;
    return file;
}

// Gives the new file the old one's owner and mode. The owner goes first,
// since changing it clears set-id bits.
bool KeepAttributes(int fd, const struct stat& previous)
{
    if (previous.st_uid != ::geteuid() || previous.st_gid != ::getegid()) {
        // Only a privileged process may give a file away; otherwise the new
        // file stays the writer's own, as an editor's save would leave it.
        [[maybe_unused]] const int ignored = ::fchown(fd, previous.st_uid, previous.st_gid);
    }
    return ::fchmod(fd, previous.st_mode & 07777) == 0;
}

constexpr std::string_view kTempPrefix = ".wallturn.";
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempName(unsigned serial)
{
    return std::string(kTempPrefix) + std::to_string(::getpid()) + "." + std::to_string(serial) + std::string(kTempSuffix);
}

// The process that made a temporary file of ours, from its name
// ".wallturn.<pid>.<serial>.tmp"; 0 for any other name.
pid_t TempOwner(std::string_view name)
{
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
    name.remove_prefix(kTempPrefix.size());
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9) return 0;
    pid_t pid = 0;
    for (const char c : name.substr(0, dot)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// A writer killed between creating its temporary file and renaming it
// leaves the file behind; the next write removes those of processes that
// no longer run, so they cannot pile up.
void RemoveStaleTemporaries(int directoryFd)
{
    Descriptor fd(::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return;
    // The stream takes the descriptor over once it is made.
    const DirectoryStream dir(::fdopendir(fd.Get()));
    if (!dir.Valid()) return;
    fd.Release();
    while (const dirent* entry = ::readdir(dir.Get())) {
        const pid_t owner = TempOwner(entry->d_name);
        if (owner <= 0 || owner == ::getpid()) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(directoryFd, entry->d_name, 0);
    }
}

// A file that may be written: the replacing rename needs only the folder's
// permission, so the file's own is checked first, as the Windows profile
// service respects a read-only file. Its owner's write bit decides even for
// root, as the read-only attribute does on Windows.
bool Writable(int directoryFd, const std::string& name, const struct stat& info)
{
    if ((info.st_mode & S_IWUSR) == 0) return false;
    return ::faccessat(directoryFd, name.c_str(), W_OK, AT_EACCESS) == 0;
}

// Puts `text` in place of `name` in one rename, so that readers and a crash
// see either the old or the new content. `previous` is the old file's
// status, or null when there was none.
bool ReplaceFile(int directoryFd, const std::string& name, std::string_view text, const struct stat* previous,
                 unsigned& serial)
{
    RemoveStaleTemporaries(directoryFd);
    std::string tempName;
    Descriptor fd;
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        tempName = TempName(++serial);
        fd = Descriptor(
            ::openat(directoryFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.Valid() && errno != EEXIST) return false;
    }
    if (!fd.Valid()) return false;

    const bool complete =
        WriteAll(fd.Get(), text) && (!previous || KeepAttributes(fd.Get(), *previous)) && ::fsync(fd.Get()) == 0;
    const bool closed = fd.Close();
    if (!complete || !closed || ::renameat(directoryFd, tempName.c_str(), directoryFd, name.c_str()) != 0) {
        ::unlinkat(directoryFd, tempName.c_str(), 0);
        return false;
    }
    // The new file is in place from here on; a directory that cannot be
    // synced (some file systems refuse) makes the rename less durable but
    // does not undo it, so the write still counts as done.
    ::fsync(directoryFd);
    return true;
}

} // namespace

std::string ConfigHomeDirectory()
{
    // Relative values are to be ignored by the rules of the variable.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    return JoinPath(home, ".config");
}

std::string DefaultSettingsDirectory()
{
    const std::string config = ConfigHomeDirectory();
    if (config.empty()) return {};
    return JoinPath(config, kSettingsFolder);
}

std::string PosixProfileService::ReadString(std::string_view file, std::string_view section, std::string_view key,
                                            std::string_view fallback)
{
    if (!IsBareFileName(file) || directory_.empty()) return std::string(fallback);
    try {
        const LoadedFile loaded = LoadFile(AT_FDCWD, JoinPath(directory_, file).c_str(), 0);
        if (loaded.status == LoadStatus::Loaded) {
            if (std::optional<std::string> value = FindProfileValue(loaded.text, section, key)) return *std::move(value);
        }
    } catch (const std::bad_alloc&) {
        // A file that cannot be held in memory reads as missing.
    }
    return std::string(fallback);
}

bool PosixProfileService::WriteString(std::string_view file, std::string_view section, std::string_view key,
                                      std::string_view value)
{
    if (!IsBareFileName(file) || directory_.empty() || !IsStorableEntry(section, key, value)) return false;
    try {
        Descriptor directory = OpenDirectory(directory_);
        if (!directory.Valid() && errno == ENOENT && MakeDirectories(directory_))
            directory = OpenDirectory(directory_);
        if (!directory.Valid()) return false;

        std::string name(file);
        LoadedFile old = LoadFile(directory.Get(), name.c_str(), O_NOFOLLOW);
        if (old.status == LoadStatus::SymbolicLink) {
            // realpath fails on a dangling link, which refuses the write.
            const std::unique_ptr<char, decltype(&std::free)> target(
                ::realpath(JoinPath(directory_, name).c_str(), nullptr), &std::free);
            if (!target) return false;
            const std::string resolved = target.get();
            const std::size_t slash = resolved.rfind('/');
            directory = OpenDirectory(slash == 0 ? std::string("/") : resolved.substr(0, slash));
            if (!directory.Valid()) return false;
            name = resolved.substr(slash + 1);
            old = LoadFile(directory.Get(), name.c_str(), O_NOFOLLOW);
        }
        if (old.status != LoadStatus::Loaded && old.status != LoadStatus::Missing) return false;
        if (old.status == LoadStatus::Loaded && !Writable(directory.Get(), name, old.info)) return false;

        const std::optional<std::string> edited = SetProfileValue(old.text, section, key, value);
        if (!edited || edited->size() > MaxFileSize) return false;
        const bool existed = old.status == LoadStatus::Loaded;
        // The tick writes the same tiling over and over; an unchanged file
        // needs no new copy and no disk flush.
        if (existed && *edited == old.text) return true;
        return ReplaceFile(directory.Get(), name, *edited, existed ? &old.info : nullptr, tempSerial_);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace posix

std::unique_ptr<ProfileService> CreateProfileService()
{
    return std::make_unique<posix::PosixProfileService>(posix::DefaultSettingsDirectory());
}

} // namespace wallturn::platform
