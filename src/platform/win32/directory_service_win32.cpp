#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/common/holds_nul.h"
#include "platform/common/mask.h"
#include "platform/common/unique_handle.h"
#include "platform/platform.h"

namespace wallturn::platform {

namespace {

// Attributes of the entries the image list leaves out; volume labels never
// come from a directory search on these systems.
constexpr DWORD NotListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// A failure that reports no code must still not read as success.
int FailureCode()
{
    const DWORD code = GetLastError();
    return code != ERROR_SUCCESS ? static_cast<int>(code) : ERROR_GEN_FAILURE;
}

struct FindTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return FindClose(handle) != FALSE; }
};
using FindHandle = UniqueHandle<FindTraits>;

struct HandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return CloseHandle(handle) != FALSE; }
};
using Handle = UniqueHandle<HandleTraits>;

// The name in the ANSI code page, or nothing when that code page cannot
// spell it exactly: a name the system would hand out with "?" in place of a
// character, or with a look-alike letter, names no file the program could
// open, so it is left out of the list as a hidden file is.
std::optional<std::string> AnsiName(const wchar_t* name)
{
    const int wideLength = static_cast<int>(std::wcslen(name));
    if (wideLength == 0) return std::nullopt;
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, wideLength, nullptr, 0, nullptr,
                                           &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, wideLength, ansi.data(), length, nullptr, &usedDefault);
    if (usedDefault) return std::nullopt;
    // Spelled back, it must name the same file.
    std::wstring back(static_cast<std::size_t>(wideLength) + 1, L'\0');
    const int backLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), length, back.data(),
                                               static_cast<int>(back.size()));
    if (backLength != wideLength || back.compare(0, static_cast<std::size_t>(wideLength), name) != 0)
        return std::nullopt;
    return ansi;
}

std::wstring WidePattern(const std::string& pattern)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, pattern.data(), static_cast<int>(pattern.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, pattern.data(), static_cast<int>(pattern.size()), wide.data(), length);
    return wide;
}

// Adds the normal files that the system's own wildcard search finds for
// `pattern` (a folder and a name with wildcards). Returns 0 or the error code; a search
// that finds nothing is no error. The search runs on the system's own
// (wide) names so that a name the ANSI code page cannot hold is recognised
// and left out.
int AddMatches(const std::string& pattern, std::vector<std::string>& names)
{
    WIN32_FIND_DATAW found{};
    const FindHandle search(FindFirstFileW(WidePattern(pattern).c_str(), &found));
    if (!search.Valid()) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES ? 0 : FailureCode();
    }
    do {
        if ((found.dwFileAttributes & NotListed) != 0) continue;
        if (std::optional<std::string> name = AnsiName(found.cFileName)) names.push_back(std::move(*name));
    } while (FindNextFileW(search.Get(), &found));
    const DWORD code = GetLastError();
    return code == ERROR_NO_MORE_FILES ? 0 : FailureCode();
}

// Whether a last-write time, taken as local time, has an MS-DOS date and
// time (the years 1980 to 2107).
bool HasDosTime(const FILETIME& written)
{
    // By the year, not by FileTimeToDosDateTime: not every implementation
    // of that call refuses the years past the end of the MS-DOS range.
    FILETIME local{};
    SYSTEMTIME when{};
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &when)) return false;
    return when.wYear >= 1980 && when.wYear <= 2107;
}

// The user's locale decides the order, letter case aside. Each name's sort
// key is made once, and the sort compares the keys' bytes, which orders as
// CompareStringA does, without asking the locale twice per comparison (ten
// times faster for 100,000 names). Names with equal keys (a file found by
// two patterns, or names the locale does not tell apart) are ordered by
// their bytes, so the order is always the same. The keys live in one block
// that goes back to the system as a whole afterwards: a key of its own per
// name would leave a heap of small free blocks behind in the process, as
// large as the names themselves.
void SortByLocale(std::vector<std::string>& names)
{
    constexpr DWORD Flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    struct Keyed {
        std::size_t keyOffset;
        std::size_t keyLength;
        std::size_t name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    std::string keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::size_t offset = keys.size();
        const int length = LCMapStringA(LOCALE_USER_DEFAULT, Flags, name.c_str(), -1, nullptr, 0);
        std::size_t made = 0;
        if (length > 0) {
            keys.resize(offset + static_cast<std::size_t>(length));
            const int written =
                LCMapStringA(LOCALE_USER_DEFAULT, Flags, name.c_str(), -1, keys.data() + offset, length);
            made = written > 0 ? static_cast<std::size_t>(written) : 0;
            keys.resize(offset + made);
        }
        keyed.push_back(Keyed{offset, made, i});
    }
    const std::string_view allKeys(keys);
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int byKey = allKeys.substr(a.keyOffset, a.keyLength).compare(allKeys.substr(b.keyOffset, b.keyLength));
        return byKey != 0 ? byKey < 0 : names[a.name] < names[b.name];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Keyed& entry : keyed) sorted.push_back(std::move(names[entry.name]));
    names = std::move(sorted);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }
bool IsUnc(const std::string& path) { return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]); }

// Where the path's root ends: "C:" or "\\server\share".
std::size_t RootLength(const std::string& path)
{
    if (HasDrive(path)) return 2;
    if (!IsUnc(path)) return 0;
    std::size_t separators = 0;
    for (std::size_t i = 2; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && ++separators == 2) return i;
    }
    return path.size();
}

// Drive letters are ASCII.
bool SameDrive(char a, char b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// As the system takes a path from its current directory when that is
// `folder`: "\x" from the folder's root, "C:x" from the folder when it is on
// C: (from C:'s own current directory otherwise), "x" from the folder.
std::string JoinToFolder(const std::string& folder, const std::string& path)
{
    if (folder.empty() || path.empty() || IsUnc(path)) return path;
    if (HasDrive(path)) {
        if (path.size() > 2 && IsSeparator(path[2])) return path;
        if (!HasDrive(folder) || !SameDrive(path[0], folder[0])) return path;
        return JoinToFolder(folder, path.substr(2));
    }
    if (IsSeparator(path[0])) return folder.substr(0, RootLength(folder)) + path;
    return IsSeparator(folder.back()) || folder.back() == ':' ? folder + path : folder + "\\" + path;
}

// The full path the system makes of `path`; empty where it makes none.
std::string FullPath(const std::string& path)
{
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::string();
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::string();
    full.resize(length);
    // A directory is named without its final backslash, as the current
    // directory is, but for a drive's root.
    while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
    return full;
}

class SystemDirectoryService final : public DirectoryService {
public:
    std::string PathInFolder(const std::string& folder, const std::string& path) override
    {
        return JoinToFolder(folder, path);
    }

    // Opened as entering a directory opens it, so that each failure gives
    // the system's own code for it.
    int ResolveDirectory(const std::string& folder, const std::string& dir, std::string& resolved) override
    {
        if (dir.empty()) return 0;
        // The system would stop reading at the NUL and find another directory.
        if (HoldsNul(dir) || HoldsNul(folder)) return ERROR_PATH_NOT_FOUND;
        const std::string path = JoinToFolder(folder, dir);
        const Handle opened(CreateFileA(path.c_str(), FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!opened.Valid()) return FailureCode();
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(opened.Get(), &information)) return FailureCode();
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
        const std::string full = FullPath(path);
        resolved = full.empty() ? path : full;
        return 0;
    }

    int ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& names) override
    {
        if (HoldsNul(folder)) return ERROR_PATH_NOT_FOUND;
        std::vector<std::string> listed;
        for (const std::string& pattern : SplitMask(mask)) {
            if (HoldsNul(pattern)) continue;
            if (const int code = AddMatches(JoinToFolder(folder, pattern), listed)) return code;
        }
        SortByLocale(listed);
        // A file that several patterns find is listed once.
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        names = std::move(listed);
        return 0;
    }

    // The path box's test, on the system's find-first-file lookup: a name
    // with wildcards passes when its first match is a file.
    bool FileExists(const std::string& folder, const std::string& path) override
    {
        if (path.empty() || HoldsNul(path) || HoldsNul(folder)) return false;
        WIN32_FIND_DATAA found{};
        const FindHandle search(FindFirstFileA(JoinToFolder(folder, path).c_str(), &found));
        if (!search.Valid()) return false;
        return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && HasDosTime(found.ftLastWriteTime);
    }
};

} // namespace

std::unique_ptr<DirectoryService> CreateDirectoryService()
{
    return std::make_unique<SystemDirectoryService>();
}

} // namespace wallturn::platform
