/*
 * Forwards profile reads and writes to the wrapped service, keeping a log of the writes and
 * stopping those with a chosen key.
 */
#include "support/fakes.h"

namespace wallturn::test {

std::string RefusingProfileService::ReadString(std::string_view file, std::string_view section,
                                               std::string_view key, std::string_view fallback)
{
    return inner_.ReadString(file, section, key, fallback);
}

bool RefusingProfileService::WriteString(std::string_view file, std::string_view section, std::string_view key,
                                         std::string_view value)
{
    std::string entry;
    entry.append(file).append("/").append(section).append("/").append(key).append("=").append(value);
    writes.push_back(entry);
    // Logged first, so a refused write is in the log too. The key must match in exact case.
    if (refusedKeys.count(std::string(key))) return false;
    return inner_.WriteString(file, section, key, value);
}

} // namespace wallturn::test
