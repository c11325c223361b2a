#pragma once
// How integers are written to and read from text (profile values, the
// interval box).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wallturn::core {

// Decimal digits, "-" in front when negative; no "+", no leading zeros, no blanks.
std::string IntToText(std::int32_t value);

// Reads `text` as an integer: leading spaces, then "$" and at most eight
// significant hexadecimal digits (the value's 32-bit pattern), or an optional
// sign and decimal digits from -2147483647 to 2147483647, and nothing after.
// With `acceptHexPrefix`, a text longer than two characters that starts with
// "0x" or "0X" reads as if those two characters were "$".
std::optional<std::int32_t> ParseIntText(std::string_view text, bool acceptHexPrefix = true);

// ParseIntText, or `fallback` when the text does not read as an integer.
std::int32_t ReadIntText(std::string_view text, std::int32_t fallback);

} // namespace wallturn::core
