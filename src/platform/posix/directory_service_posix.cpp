#include "platform/posix/directory_service_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/common/error_codes.h"
#include "platform/common/holds_nul.h"
#include "platform/common/mask.h"
#include "platform/platform.h"
#include "platform/posix/descriptors.h"

namespace wallturn::platform {

namespace posix {

namespace {
using namespace errors;

// Codes to which the error table gives a text of its own. An errno that
// happens to have one of these numbers (EIO is 5) must not be reported with
// that text.
bool HasOwnText(int code)
{
    return RunTimeErrorText(code) != nullptr;
}
} // namespace

int DirectoryErrorCode(int errnum, bool parentMissing)
{
    switch (errnum) {
    case ENOENT: return parentMissing ? PathNotFound : FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM: return AccessDenied;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    default:
        // 0 would read as success.
        if (errnum <= 0 || HasOwnText(errnum)) return DeviceNotReady;
        return errnum;
    }
}

bool ParentDirectoryMissing(const std::string& dir)
{
    std::string_view path(dir);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string parent;
    if (slash == std::string_view::npos)
        parent = ".";
    else if (slash == 0)
        parent = "/";
    else
        parent = std::string(path.substr(0, slash));
    struct stat st {};
    return stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

} // namespace posix

namespace {

// Bytes that do not decode in the locale's character set stand for themselves
// as lone low surrogates, which no decoder yields, so that every name folds
// to something and the original bytes can be given back for collation.
constexpr wchar_t EscapeBase = 0xDC00;

bool IsEscapedByte(wchar_t wc)
{
    return wc >= EscapeBase + 0x80 && wc <= EscapeBase + 0xFF;
}

// The lower case of each ASCII character by the locale's rules (which need
// not be ASCII's: a Turkish I), looked up once per listing instead of asked
// for every character of every name.
class AsciiLowerCase {
public:
    AsciiLowerCase()
    {
        for (unsigned c = 0; c < 0x80; ++c) lower_[c] = static_cast<wchar_t>(std::towlower(c));
    }
    wchar_t operator()(unsigned char c) const { return lower_[c]; }

private:
    wchar_t lower_[0x80];
};

// `bytes` decoded by the locale and folded to lower case, one element per
// character.
void FoldCase(std::string_view bytes, std::wstring& folded, const AsciiLowerCase& asciiLower)
{
    folded.clear();
    std::mbstate_t state{};
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            // Every character set of the C library keeps ASCII as single bytes.
            folded.push_back(asciiLower(byte));
            ++i;
            continue;
        }
        wchar_t wc = 0;
        const std::size_t used = std::mbrtowc(&wc, bytes.data() + i, bytes.size() - i, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
            folded.push_back(static_cast<wchar_t>(EscapeBase + byte));
            state = std::mbstate_t{};
            ++i;
            continue;
        }
        folded.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc))));
        i += used;
    }
}

// The folded name as multibyte text for strxfrm, escaped bytes given back
// as they were.
void EncodeForCollation(const std::wstring& folded, std::string& text)
{
    text.clear();
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t wc : folded) {
        if (wc < 0x80) {
            text.push_back(static_cast<char>(wc));
        } else if (IsEscapedByte(wc)) {
            text.push_back(static_cast<char>(wc - EscapeBase));
        } else {
            const std::size_t length = std::wcrtomb(buffer, wc, &state);
            if (length == static_cast<std::size_t>(-1)) {
                state = std::mbstate_t{};
                continue; // a lower-case form the charset cannot spell: it adds nothing to the order
            }
            text.append(buffer, length);
        }
    }
}

// '*' any run of characters, '?' exactly one, anything else itself.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::wstring_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::wstring_view::npos) {
            // Let the last star swallow one more character and try again.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::wstring> FoldedPatterns(const std::string& mask, const AsciiLowerCase& asciiLower)
{
    std::vector<std::wstring> patterns;
    for (const std::string& pattern : SplitMask(mask)) {
        std::wstring folded;
        FoldCase(pattern, folded, asciiLower);
        patterns.push_back(std::move(folded));
    }
    return patterns;
}

bool MatchesAny(const std::vector<std::wstring>& patterns, const std::wstring& name)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::wstring& pattern) { return WildcardMatch(pattern, name); });
}

// The names being listed with their sort keys. The keys live in one block so
// that a listing of many files costs a handful of allocations, and comparing
// two names is a memcmp.
class SortedListing {
public:
    void Add(const char* name, const std::wstring& folded)
    {
        EncodeForCollation(folded, collationText_);
        std::size_t length = std::strxfrm(scratch_.data(), collationText_.c_str(), scratch_.size());
        if (length >= scratch_.size()) {
            scratch_.resize(length + 1);
            length = std::strxfrm(scratch_.data(), collationText_.c_str(), scratch_.size());
        }
        entries_.push_back(Entry{KeyPrefix(scratch_.data(), length), keys_.size(), length, names_.size()});
        keys_.append(scratch_.data(), length);
        names_.emplace_back(name);
    }

    std::vector<std::string> TakeSorted()
    {
        std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            if (a.keyPrefix != b.keyPrefix) return a.keyPrefix < b.keyPrefix;
            const int byKey = Key(a).compare(Key(b));
            if (byKey != 0) return byKey < 0;
            // Names that differ in case alone (or in bytes the locale ignores)
            // still need a fixed order.
            return names_[a.name] < names_[b.name];
        });
        std::vector<std::string> sorted;
        sorted.reserve(entries_.size());
        for (const Entry& entry : entries_)
            sorted.push_back(std::move(names_[entry.name]));
        return sorted;
    }

private:
    struct Entry {
        // The key's first bytes as a number that orders as they do: most
        // comparisons of the sort end here, without reaching into the keys.
        std::uint64_t keyPrefix;
        std::size_t keyOffset;
        std::size_t keyLength;
        std::size_t name;
    };

    // A key holds no NUL (strxfrm makes a C string), so a short key padded
    // with zeros still orders before every longer key it begins.
    static std::uint64_t KeyPrefix(const char* key, std::size_t length)
    {
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < sizeof prefix; ++i)
            prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
        return prefix;
    }

    std::string_view Key(const Entry& entry) const
    {
        return std::string_view(keys_).substr(entry.keyOffset, entry.keyLength);
    }

    std::vector<Entry> entries_;
    std::vector<std::string> names_;
    std::string keys_;
    std::string collationText_;
    std::string scratch_ = std::string(256, '\0');
};

// Whether the entry is a regular file, or a link that ends at one. The type
// readdir reports saves a stat for all other entries.
bool IsRegularFile(DIR* dir, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG: return true;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st {};
        return fstatat(dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    default: return false;
    }
}

bool MayBeRegularFile(const dirent& entry)
{
    return entry.d_type == DT_REG || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

class PosixDirectoryService final : public DirectoryService {
public:
    std::string PathInFolder(const std::string& folder, const std::string& path) override
    {
        if (folder.empty() || path.empty() || path.front() == '/') return path;
        return folder.back() == '/' ? folder + path : folder + "/" + path;
    }

    int ResolveDirectory(const std::string& folder, const std::string& dir, std::string& resolved) override
    {
        if (dir.empty()) return 0;
        // The system would stop reading at the NUL and find another directory.
        if (HoldsNul(dir) || HoldsNul(folder)) return errors::PathNotFound;
        const std::string path = PathInFolder(folder, dir);
        // What entering it asks of the system: a directory, and the right to
        // search it.
        struct stat st {};
        int err = 0;
        if (stat(path.c_str(), &st) != 0)
            err = errno;
        else if (!S_ISDIR(st.st_mode))
            err = ENOTDIR;
        else if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0)
            err = errno;
        if (err != 0) return posix::DirectoryErrorCode(err, err == ENOENT && posix::ParentDirectoryMissing(path));
        // As the system names a directory once it is in it: links and "..",
        // taken as they lead.
        const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
        resolved = real ? std::string(real.get()) : path;
        return 0;
    }

    int ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& names) override
    {
        if (HoldsNul(folder)) return errors::PathNotFound;
        const AsciiLowerCase asciiLower;
        const std::vector<std::wstring> patterns = FoldedPatterns(mask, asciiLower);
        const posix::DirectoryStream dir(opendir(folder.empty() ? "." : folder.c_str()));
        // The listed directory itself is gone: its path is not found.
        if (!dir.Valid()) return posix::DirectoryErrorCode(errno, true);

        SortedListing listing;
        std::wstring folded;
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(dir.Get());
            if (!entry) break;
            // Dot files are the hidden files here; "." and ".." go with them.
            if (entry->d_name[0] == '.' || !MayBeRegularFile(*entry)) continue;
            FoldCase(entry->d_name, folded, asciiLower);
            if (!MatchesAny(patterns, folded) || !IsRegularFile(dir.Get(), *entry)) continue;
            listing.Add(entry->d_name, folded);
        }
        if (errno != 0) return posix::DirectoryErrorCode(errno, true);
        names = listing.TakeSorted();
        return 0;
    }

    bool FileExists(const std::string& folder, const std::string& path) override
    {
        if (path.empty() || HoldsNul(path) || HoldsNul(folder)) return false;
        struct stat st {};
        return stat(PathInFolder(folder, path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }
};

} // namespace

std::unique_ptr<DirectoryService> CreateDirectoryService()
{
    return std::make_unique<PosixDirectoryService>();
}

} // namespace wallturn::platform
