// The profile file reader and writer over any text a user or another program
// may leave in "WIN.INI" or "wallturn.ini".
//
// Input: the file text, then the value to write, then one trailing byte that
// picks the key to edit (low part) and the value's length (high part):
//   [file text][value][b]   key = b % 5, value length = b / 5 % 40
//
// Checks, for every input:
// - the program's start-up reads (ReadDesktopSettings, LoadSettings) take
//   any text without failing;
// - an edit of one of the five keys is refused exactly when the value cannot
//   be stored (a line break or a NUL), and otherwise
//   - reads back as the same value reads from a file holding only that entry
//     (and as the value itself when it has no blanks or quotes around it),
//   - leaves every other key of the text reading as before,
//   - is stable: writing the same value again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_list.h"
#include "core/path_split.h"
#include "core/rotation.h"
#include "platform/clock.h"
#include "platform/common/ini_document.h"
#include "platform/common/profile_keys.h"
#include "platform/profile_service.h"
#include "platform/wallpaper_setter.h"

namespace {

using wallturn::platform::FindProfileValue;
using wallturn::platform::IsStorableEntry;
using wallturn::platform::SetProfileValue;

struct Entry {
    const char* section;
    const char* key;
};

constexpr Entry ProgramKeys[] = {
    {"Desktop", "TileWallpaper"}, {"Desktop", "wallpaper"},        {"Settings", "ScrollTime"},
    {"Settings", "Random"},       {"Settings", "ImageDirectory"},
};

void Require(bool condition)
{
    if (!condition) std::abort();
}

// The profile service with its files held as texts and read and edited by
// the same text functions the POSIX service uses on its files.
class TextProfileService final : public wallturn::platform::ProfileService {
public:
    std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view fallback) override
    {
        const auto found = files_.find(std::string(file));
        if (found == files_.end()) return std::string(fallback);
        return FindProfileValue(found->second, section, key).value_or(std::string(fallback));
    }

    bool WriteString(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value) override
    {
        std::string& text = files_[std::string(file)];
        std::optional<std::string> edited = SetProfileValue(text, section, key, value);
        if (!edited) return false;
        text = std::move(*edited);
        return true;
    }

    void Put(std::string file, std::string text) { files_[std::move(file)] = std::move(text); }

private:
    std::map<std::string, std::string> files_;
};

class NoList final : public wallturn::core::FileList {
public:
    void SetDirectory(const std::string&) override {}
    void Update() override {}
    std::string PathOf(const std::string& path) const override { return path; }
    int Count() const override { return 0; }
    const std::string& Item(int) const override { return empty_; }
    int ItemIndex() const override { return -1; }
    void SetItemIndex(int) override {}

private:
    std::string empty_;
};

class NoDesktop final : public wallturn::platform::WallpaperSetter {
public:
    void SetDesktopWallpaper(const std::string&, wallturn::platform::Placement) override {}
    void SetListener(Listener) override {}
    bool WaitUntilIdle(std::chrono::milliseconds) override { return true; }
};

class NoClock final : public wallturn::platform::Clock {
public:
    std::uint32_t MillisecondsSinceMidnightUtc() override { return 0; }
};

char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The name as the files compare it: blanks around it dropped, ASCII case folded.
std::string Folded(std::string_view name)
{
    std::string folded(Trim(name));
    for (char& c : folded) c = FoldCase(c);
    return folded;
}

// A rough scan of the text for the section and key names it may hold; the
// reader decides which of them really are entries. Anything looked up here
// that the edit did not aim at must read the same after it.
void CollectNames(std::string_view text, std::set<std::string>& sections, std::set<std::string>& keys)
{
    std::size_t begin = 0;
    while (begin <= text.size() && sections.size() < 6 && keys.size() < 12) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(begin, end - begin));
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) sections.emplace(line.substr(1, close - 1));
        } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            keys.emplace(line.substr(0, equals));
        }
        begin = end + 1;
    }
}

bool IsPlainValue(std::string_view value)
{
    if (value.empty()) return true;
    const bool blankAround = Trim(value).size() != value.size();
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return !blankAround && !quoted && value.size() <= wallturn::platform::ProfileService::MaxValueLength;
}

void ReadAsTheProgramDoes(const std::string& text)
{
    TextProfileService profiles;
    profiles.Put(wallturn::platform::keys::DesktopFile, text);
    profiles.Put(wallturn::platform::keys::SettingsFile, text);
    NoDesktop desktop;
    NoClock clock;
    NoList list;
    wallturn::core::Rotation rotation({profiles, desktop, clock, "/"}, list);
    rotation.ReadDesktopKeys();
    rotation.ReadSettings();
    Require(rotation.CurrentFile().size() <= wallturn::core::MaxNameLength);
    Require(rotation.ImageFolder().size() <= wallturn::platform::ProfileService::MaxValueLength);
}

void EditOneKey(const std::string& text, const Entry& entry, const std::string& value)
{
    const std::optional<std::string> edited = SetProfileValue(text, entry.section, entry.key, value);
    const bool storable = value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
    Require(storable == IsStorableEntry(entry.section, entry.key, value));
    Require(edited.has_value() == storable);
    if (!edited) return;

    const std::string alone = std::string("[") + entry.section + "]\n" + entry.key + "=" + value + "\n";
    const std::optional<std::string> readBack = FindProfileValue(*edited, entry.section, entry.key);
    Require(readBack.has_value());
    Require(readBack == FindProfileValue(alone, entry.section, entry.key));
    if (IsPlainValue(value)) Require(*readBack == value);

    std::set<std::string> sections{"Desktop", "Settings"};
    std::set<std::string> keys;
    for (const Entry& known : ProgramKeys) keys.emplace(known.key);
    CollectNames(text, sections, keys);
    const std::string editedSection = Folded(entry.section);
    const std::string editedKey = Folded(entry.key);
    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            if (Folded(section) == editedSection && Folded(key) == editedKey) continue;
            Require(FindProfileValue(text, section, key) == FindProfileValue(*edited, section, key));
        }
    }

    Require(SetProfileValue(*edited, entry.section, entry.key, value) == edited);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size - 1);
    const unsigned char choice = data[size - 1];
    const Entry& entry = ProgramKeys[choice % 5];
    const std::size_t valueLength = std::min<std::size_t>(choice / 5 % 40, input.size());
    const std::string text(input.substr(0, input.size() - valueLength));
    const std::string value(input.substr(input.size() - valueLength));

    ReadAsTheProgramDoes(text);
    EditOneKey(text, entry, value);
    return 0;
}
