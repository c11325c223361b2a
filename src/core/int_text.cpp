/*
 * Converts 32-bit integers to decimal text and back. ParseIntText picks the hexadecimal or decimal
 * parser by the first character after any leading spaces. Both parsers return nullopt for
 * malformed or oversized digits, which ReadIntText turns into the caller's fallback.
 */
#include "core/int_text.h"

#include "platform/common/hex_digit.h"

namespace wallturn::core {

std::string IntToText(std::int32_t value)
{
    return std::to_string(value);
}

namespace {

using platform::HexDigit;

std::optional<std::int32_t> ParseHex(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // Leading zeros are not counted: "$0000000001" reads as 1, while a ninth significant digit
        // is refused before the shift could drop high bits.
        if (significant > 0 || d != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    // The bit pattern is kept, so "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    constexpr std::int64_t limit = 2147483647;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > limit) return std::nullopt; // -2147483648 is refused as well
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> ParseIntText(std::string_view text, bool acceptHexPrefix)
{
    // Declared outside the branch because `text` may view it until the return; "0x1F" becomes
    // "$1F", read as 31.
    std::string rewritten;
    if (acceptHexPrefix && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        rewritten = "$";
        rewritten.append(text.substr(2));
        text = rewritten;
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '$') return ParseHex(text.substr(1));
    return ParseDecimal(text);
}

std::int32_t ReadIntText(std::string_view text, std::int32_t fallback)
{
    return ParseIntText(text).value_or(fallback);
}

} // namespace wallturn::core
