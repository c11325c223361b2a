#pragma once
// The profile service on POSIX systems: the profile files ("WIN.INI",
// "wallturn.ini") live in the program's settings directory, which plays the
// part of the Windows directory.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/profile_service.h"

namespace wallturn::platform::posix {

// "$XDG_CONFIG_HOME", or "~/.config" when that variable is unset, empty or
// not an absolute path; empty without a home directory.
std::string ConfigHomeDirectory();

// "$XDG_CONFIG_HOME/wallturn", or "~/.config/wallturn" when that variable is
// unset, empty or not an absolute path. Empty when no home directory can be
// found either; a service on an empty directory reads only fallbacks and
// refuses every write.
std::string DefaultSettingsDirectory();

class PosixProfileService final : public ProfileService {
public:
    // Files larger than this read as missing and refuse writes, so a stray
    // huge file costs neither the memory nor the time to load it.
    static constexpr std::size_t MaxFileSize = 16u << 20;

    // `directory` need not exist: the first write creates it (mode 0700).
    explicit PosixProfileService(std::string directory) : directory_(std::move(directory)) {}

    const std::string& Directory() const { return directory_; }

    // `file` must be a bare name; one holding '/' or being "." or ".." reads
    // as missing and refuses writes. An unreadable file reads as missing.
    std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view fallback) override;

    // Replaces the file atomically (temporary file, fsync, rename), so that
    // a crash leaves the old or the new file, never a torn one; the
    // temporary file a killed writer leaves behind is removed by the next
    // write that replaces a file in that directory. The file's
    // mode (and, where allowed, its owner) is kept. A file that may not be
    // written (no write bit for its owner, or none for this user) is not
    // replaced: the write is refused, as the Windows service refuses a
    // read-only file. A symbolic link is
    // written through: its target is replaced and the link stays; a link to
    // nothing is refused rather than creating a file wherever it points.
    bool WriteString(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value) override;

private:
    std::string directory_;
    unsigned tempSerial_ = 0;
};

} // namespace wallturn::platform::posix
