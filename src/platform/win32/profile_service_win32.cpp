#include <windows.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/common/ini_document.h"
#include "platform/common/holds_nul.h"

namespace wallturn::platform {

namespace {

// The file the service would write: a bare name is one of the Windows
// directory.
std::string ProfilePath(const std::string& file)
{
    if (file.find_first_of("\\/:") != std::string::npos) return file;
    char directory[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return file;
    return std::string(directory, length) + "\\" + file;
}

// Windows refuses to open a read-only file for writing; Wine run by root
// writes it all the same. The attribute is its owner's word on every
// system, so it is asked first.
bool IsReadOnly(const std::string& file)
{
    const DWORD attributes = GetFileAttributesA(ProfilePath(file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The system's own profile service. Bare file names are resolved by it in
// the Windows directory; each call opens and closes the file itself.
class SystemProfileService final : public ProfileService {
public:
    std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view fallback) override
    {
        // A name cut at a NUL would address some other file, section or key.
        if (HoldsNul(file) || HoldsNul(section) || HoldsNul(key)) return std::string(fallback);
        char buffer[MaxValueLength + 1];
        const DWORD length = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                                      std::string(fallback).c_str(), buffer, sizeof buffer,
                                                      std::string(file).c_str());
        return std::string(buffer, length);
    }

    bool WriteString(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value) override
    {
        // The service would store a line break or a "]" as it is and so add
        // or hide lines of the file; such an entry is refused instead. The
        // rules are the ones of the service's own file syntax.
        if (HoldsNul(file) || !IsStorableEntry(section, key, value)) return false;
        if (IsReadOnly(std::string(file))) return false;
        return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                          std::string(value).c_str(), std::string(file).c_str()) != FALSE;
    }
};

} // namespace

std::unique_ptr<ProfileService> CreateProfileService()
{
    return std::make_unique<SystemProfileService>();
}

} // namespace wallturn::platform
