#include "platform/common/ini_document.h"

#include "platform/profile_service.h"

namespace wallturn::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreakChars = "\r\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only ASCII letters fold: the files are in an 8-bit code page whose upper
// half this code cannot know.
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

bool Holds(std::string_view text, std::string_view chars)
{
    return text.find_first_of(chars) != std::string_view::npos;
}

bool IsStorableSection(std::string_view section)
{
    const std::string_view name = TrimBlanks(section);
    return !name.empty() && !HoldsLineBreakOrNul(name) && name.find(']') == std::string_view::npos;
}

bool IsStorableKey(std::string_view key)
{
    // A key starting with '[' or ';' would come back as a header or a comment.
    const std::string_view name = TrimBlanks(key);
    return !name.empty() && !HoldsLineBreakOrNul(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';';
}

// Offsets into the text: the content of a line, then its line break.
struct Line {
    std::size_t begin;
    std::size_t end; // where the line break starts
    std::size_t next; // past the line break
};

Line LineAt(std::string_view text, std::size_t begin)
{
    std::size_t end = text.find_first_of(kLineBreakChars, begin);
    if (end == std::string_view::npos) return {begin, text.size(), text.size()};
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return {begin, end, end + (crlf ? 2 : 1)};
}

std::size_t FirstLineStart(std::string_view text)
{
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

enum class LineKind { Blank, Comment, Header, Entry, Other };

struct LineMeaning {
    LineKind kind;
    std::string_view name; // section of a header, key of an entry
    std::size_t valueBegin = 0; // past the '=' of an entry
};

LineMeaning Classify(std::string_view text, const Line& line)
{
    std::size_t pos = line.begin;
    while (pos < line.end && IsBlank(text[pos])) ++pos;
    if (pos == line.end) return {LineKind::Blank, {}};
    const std::string_view content = text.substr(pos, line.end - pos);
    if (content.front() == ';') return {LineKind::Comment, {}};
    if (content.front() == '[') {
        const std::size_t close = content.find(']');
        if (close == std::string_view::npos) return {LineKind::Other, {}};
        return {LineKind::Header, TrimBlanks(content.substr(1, close - 1))};
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return {LineKind::Other, {}};
    const std::string_view key = TrimBlanks(content.substr(0, equals));
    if (key.empty()) return {LineKind::Other, {}};
    return {LineKind::Entry, key, pos + equals + 1};
}

// Where an entry stands, found in one pass that stops at the key or at the
// end of the first section of the name.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine{};
    std::size_t valueBegin = 0;
    // The section's last line that is neither blank nor a comment (its
    // header when there is no other).
    Line lastContent{};
};

Location Locate(std::string_view text, std::string_view section, std::string_view key)
{
    Location at;
    for (std::size_t pos = FirstLineStart(text); pos < text.size();) {
        const Line line = LineAt(text, pos);
        pos = line.next;
        const LineMeaning meaning = Classify(text, line);
        if (meaning.kind == LineKind::Header) {
            if (at.sectionFound) break;
            if (SameName(meaning.name, section)) {
                at.sectionFound = true;
                at.lastContent = line;
            }
            continue;
        }
        if (!at.sectionFound || meaning.kind == LineKind::Blank || meaning.kind == LineKind::Comment) continue;
        at.lastContent = line;
        if (meaning.kind == LineKind::Entry && SameName(meaning.name, key)) {
            at.keyFound = true;
            at.keyLine = line;
            at.valueBegin = meaning.valueBegin;
            break;
        }
    }
    return at;
}

std::string_view StoredValue(std::string_view text, const Location& at)
{
    std::string_view value = text.substr(at.valueBegin, at.keyLine.end - at.valueBegin);
    value = TrimBlanks(value.substr(0, value.find('\0')));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, ProfileService::MaxValueLength);
}

std::string_view FirstLineBreak(std::string_view text)
{
    const std::size_t pos = text.find_first_of(kLineBreakChars);
    if (pos == std::string_view::npos) return "\n";
    const Line line = LineAt(text, pos);
    return text.substr(line.end, line.next - line.end);
}

std::string ReplaceValue(std::string_view text, const Location& at, std::string_view value)
{
    // The blanks after the '=' stay, unless the value brings blanks of its
    // own: kept, they would add up at every write of that value.
    std::size_t from = at.valueBegin;
    const bool valueStartsBlank = !value.empty() && IsBlank(value.front());
    while (!valueStartsBlank && from < at.keyLine.end && IsBlank(text[from])) ++from;
    std::string out;
    out.reserve(text.size() - (at.keyLine.end - from) + value.size());
    out.append(text.substr(0, from)).append(value).append(text.substr(at.keyLine.end));
    return out;
}

std::string InsertKey(std::string_view text, const Location& at, std::string_view entry)
{
    const Line& anchor = at.lastContent;
    // Ending the new line like the one before it keeps the line structure of
    // a file with mixed line breaks: a CR followed by the old next line can
    // never turn into a CRLF pair.
    const std::string_view anchorBreak = text.substr(anchor.end, anchor.next - anchor.end);
    std::string out;
    out.reserve(text.size() + entry.size() + 4);
    out.append(text.substr(0, anchor.next));
    if (anchorBreak.empty()) {
        const std::string_view lineBreak = FirstLineBreak(text);
        out.append(lineBreak).append(entry).append(lineBreak);
    } else {
        out.append(entry).append(anchorBreak);
    }
    out.append(text.substr(anchor.next));
    return out;
}

std::string AppendSection(std::string_view text, std::string_view section, std::string_view entry)
{
    const std::string_view lineBreak = FirstLineBreak(text);
    std::string out;
    out.reserve(text.size() + section.size() + entry.size() + 8);
    out.append(text);
    const bool endsOpen = text.size() > FirstLineStart(text) && kLineBreakChars.find(text.back()) == std::string_view::npos;
    if (endsOpen) out.append(lineBreak);
    out.append("[").append(section).append("]").append(lineBreak).append(entry).append(lineBreak);
    return out;
}

} // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    if (!IsStorableSection(section) || !IsStorableKey(key)) return std::nullopt;
    const Location at = Locate(text, TrimBlanks(section), TrimBlanks(key));
    if (!at.keyFound) return std::nullopt;
    return std::string(StoredValue(text, at));
}

bool HoldsLineBreakOrNul(std::string_view text)
{
    return Holds(text, std::string_view("\r\n\0", 3));
}

bool IsStorableEntry(std::string_view section, std::string_view key, std::string_view value)
{
    return IsStorableSection(section) && IsStorableKey(key) && !HoldsLineBreakOrNul(value);
}

std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                                           std::string_view value)
{
    if (!IsStorableEntry(section, key, value)) return std::nullopt;
    const std::string_view sectionName = TrimBlanks(section);
    const std::string_view keyName = TrimBlanks(key);
    const Location at = Locate(text, sectionName, keyName);
    if (at.keyFound) return ReplaceValue(text, at, value);

    std::string entry;
    entry.reserve(keyName.size() + 1 + value.size());
    entry.append(keyName).append("=").append(value);
    return at.sectionFound ? InsertKey(text, at, entry) : AppendSection(text, sectionName, entry);
}

} // namespace wallturn::platform
