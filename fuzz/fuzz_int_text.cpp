// The integer text reader over any text a profile value or the interval box
// may hold, checked against a reference reading written independently (with
// the standard library's number conversion) and for the round trip with the
// integer text writer.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/int_text.h"

namespace {

using wallturn::core::IntToText;
using wallturn::core::ParseIntText;
using wallturn::core::ReadIntText;

void Require(bool condition)
{
    // Aborting turns a broken check into a crash that the fuzzer records with its input, and
    // unlike assert it stays active when NDEBUG is defined.
    if (!condition) std::abort();
}

bool OnlyOf(std::string_view text, std::string_view allowed)
{
    // Empty text passes, so the readers below test for missing digits separately.
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

std::string_view WithoutLeadingZeros(std::string_view digits)
{
    // "007" gives "7" and "000" gives an empty view, which the callers read as zero.
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// The reading rules, applied one after the other as they are stated.
std::optional<std::int32_t> ReferenceReading(std::string_view input, bool acceptHexPrefix)
{
    std::string text(input);
    // The prefix counts only at the very start, before blanks are skipped: "0x1F" becomes "$1F"
    // and reads as 31, while " 0x1F" is refused at its 'x'.
    if (acceptHexPrefix && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    std::string_view rest(text);
    // Text of blanks alone yields npos, which the minimum caps at the length to keep remove_prefix
    // in range. Trailing blanks stay and fail the digit test.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.empty()) return std::nullopt;

    if (rest.front() == '$') {
        const std::string_view digits = rest.substr(1);
        if (digits.empty() || !OnlyOf(digits, "0123456789abcdefABCDEF")) return std::nullopt;
        const std::string_view significant = WithoutLeadingZeros(digits);
        // Eight hex digits fill 32 bits exactly, so the conversion below cannot overflow.
        if (significant.size() > 8) return std::nullopt;
        std::uint32_t pattern = 0;
        if (!significant.empty()) std::from_chars(significant.data(), significant.data() + significant.size(), pattern, 16);
        std::int32_t value;
        // The bits are taken as a signed number: "$FFFFFFFF" reads as -1.
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    }

    bool negative = false;
    if (rest.front() == '+' || rest.front() == '-') {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || !OnlyOf(rest, "0123456789")) return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(rest);
    // Ten digits always fit in 64 bits, which leaves the exact range test to the magnitude.
    if (significant.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    if (!significant.empty()) std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
    // Tested before the sign is applied, so "-2147483648" is refused just like "2147483648".
    if (magnitude > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool IsCanonicalDecimal(std::string_view text)
{
    // Zero has this one spelling; "-0" and "007" fail below.
    if (text == "0") return true;
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.front() != '0' && OnlyOf(text, "0123456789");
}

void CheckRoundTrip(std::int32_t value)
{
    const std::string text = IntToText(value);
    Require(IsCanonicalDecimal(text));
    // The lowest value has no decimal reading: written, it is invalid.
    if (value == std::numeric_limits<std::int32_t>::min())
        Require(!ParseIntText(text).has_value());
    else
        Require(ParseIntText(text) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool hexPrefix : {true, false}) {
        const std::optional<std::int32_t> read = ParseIntText(text, hexPrefix);
        Require(read == ReferenceReading(text, hexPrefix));
    }
    const std::optional<std::int32_t> read = ParseIntText(text);
    // Two different fallbacks show that the caller's own value comes back on invalid text.
    Require(ReadIntText(text, 15) == read.value_or(15));
    Require(ReadIntText(text, -7) == read.value_or(-7));
    if (read) CheckRoundTrip(*read);

    // Raw bytes reach any 32-bit value, even when the input is no valid number as text.
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        CheckRoundTrip(value);
    }
    return 0;
}
