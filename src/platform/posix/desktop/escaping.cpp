#include "platform/posix/desktop/escaping.h"

#include <cstdint>

namespace wallturn::platform::desktop {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void AppendUnicodeEscape(std::string& out, std::uint32_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += HexDigits[(unit >> shift) & 0xF];
}

// Length of the UTF-8 sequence starting at `at` and its code point; 0 when
// the bytes there are no well-formed sequence (overlong forms, surrogates and
// values past U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    std::uint32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = DecodeUtf8(text, at, codePoint);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string FileUri(std::string_view absolutePath)
{
    std::string uri = "file://";
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += ch;
        } else {
            uri += '%';
            uri += HexDigits[c >> 4];
            uri += HexDigits[c & 0xF];
        }
    }
    return uri;
}

std::string JavaScriptString(std::string_view text)
{
    std::string literal = "\"";
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        std::size_t length = DecodeUtf8(text, at, codePoint);
        if (length == 0) {
            codePoint = 0xFFFD;
            length = 1;
        }
        at += length;
        if (codePoint == '"' || codePoint == '\\') {
            literal += '\\';
            literal += static_cast<char>(codePoint);
        } else if (codePoint >= 0x20 && codePoint < 0x7F) {
            literal += static_cast<char>(codePoint);
        } else if (codePoint <= 0xFFFF) {
            AppendUnicodeEscape(literal, codePoint);
        } else {
            const std::uint32_t offset = codePoint - 0x10000;
            AppendUnicodeEscape(literal, 0xD800 + (offset >> 10));
            AppendUnicodeEscape(literal, 0xDC00 + (offset & 0x3FF));
        }
    }
    literal += '"';
    return literal;
}

std::optional<std::string> SwayCommandWord(std::string_view absolutePath)
{
    // The word starts with the path's own '/': a leading quote would make
    // sway strip quotes from it, which this quoting does not survive.
    if (absolutePath.empty() || absolutePath.front() != '/') return std::nullopt;
    std::string word;
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsControl(c)) return std::nullopt;
        if (IsAsciiAlnum(c) || c >= 0x80 || ch == '/' || ch == '.' || ch == '_' || ch == '-') {
            word += ch;
        } else if (ch == '$') {
            // Sway replaces "$name" with its variables even after a
            // backslash that is itself escaped; in single quotes it never
            // looks, and the shell expansion keeps the '$' literal.
            word += "'$'";
        } else {
            // Sway's parser keeps an escaped character (and the backslash)
            // inside the word; the shell expansion then drops the backslash.
            word += '\\';
            word += ch;
        }
    }
    return word;
}

} // namespace wallturn::platform::desktop
