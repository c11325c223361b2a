/*
 * Reads and writes profile values under one file name, the integer methods converting text around
 * the string ones, so a refused integer write raises the same exception.
 */
#include "core/ini_file.h"

#include "core/errors.h"
#include "core/int_text.h"
#include "platform/common/ini_document.h"

namespace wallturn::core {

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback)
{
    return service_.ReadString(fileName_, section, key, fallback);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback)
{
    // The empty default does not parse as an integer, so it ends at `fallback` as well.
    return ReadIntText(ReadString(section, key, ""), fallback);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    using platform::HoldsLineBreakOrNul;
    const bool storable = !HoldsLineBreakOrNul(section) && !HoldsLineBreakOrNul(key) && !HoldsLineBreakOrNul(value);
    // `storable` is tested first, so the service is never called with a section, key or value that
    // failed the check.
    if (!storable || !service_.WriteString(fileName_, section, key, value))
        throw Exception("Unable to write to " + fileName_);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, IntToText(value));
}

} // namespace wallturn::core
