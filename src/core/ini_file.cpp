/*
 * Passes reads and writes of one profile file to the service; integers travel as text through the
 * string methods, so WriteInteger shares the checks and the exception of WriteString.
 */
#include "core/ini_file.h"

#include "core/errors.h"
#include "core/int_text.h"

namespace wallturn::core {

namespace {
bool HoldsLineBreakOrNul(std::string_view text)
{
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
} // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback)
{
    return service_.ReadString(fileName_, section, key, fallback);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback)
{
    return ReadIntText(ReadString(section, key, ""), fallback);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // Section and key are checked as well as the value, all before the service is called.
    const bool storable = !HoldsLineBreakOrNul(section) && !HoldsLineBreakOrNul(key) && !HoldsLineBreakOrNul(value);
    if (!storable || !service_.WriteString(fileName_, section, key, value))
        throw Exception("Unable to write to " + fileName_);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, IntToText(value));
}

} // namespace wallturn::core
