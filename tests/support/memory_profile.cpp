/*
 * Keeps profile values in one map under a single joined, lower-cased address, which both reading
 * and writing build the same way, so they meet at one entry.
 */
#include "support/memory_profile.h"

#include <algorithm>

namespace wallturn::test {

std::string MemoryProfileService::Address(std::string_view file, std::string_view section, std::string_view key)
{
    std::string address;
    // The newline keeps the parts distinct: "ab" with "c" and "a" with "bc" get different
    // addresses.
    address.append(file).append(1, '\n').append(section).append(1, '\n').append(key);
    std::transform(address.begin(), address.end(), address.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return address;
}

std::string MemoryProfileService::ReadString(std::string_view file, std::string_view section,
                                             std::string_view key, std::string_view fallback)
{
    const auto found = values_.find(Address(file, section, key));
    const std::string_view value = found == values_.end() ? fallback : std::string_view(found->second);
    // The limit applies on reading only: the map holds the full value, and a long fallback is cut
    // too.
    return std::string(value.substr(0, MaxValueLength));
}

bool MemoryProfileService::WriteString(std::string_view file, std::string_view section, std::string_view key,
                                       std::string_view value)
{
    values_[Address(file, section, key)] = std::string(value);
    return true;
}

} // namespace wallturn::test
