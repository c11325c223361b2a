#pragma once
// The system's profile service: INI files addressed by a bare file name
// ("WIN.INI", "wallturn.ini") that the service resolves to its own directory.
// One value per call; the service opens and closes the file itself each time.
#include <string>
#include <string_view>

namespace wallturn::platform {

class ProfileService {
public:
    virtual ~ProfileService() = default;

    // Longest value a read hands back; longer stored values are cut to this.
    static constexpr std::size_t MaxValueLength = 1023;

    // The stored value, or `fallback` when the file, the section or the key is
    // missing. A key present with an empty value yields the empty text.
    virtual std::string ReadString(std::string_view file, std::string_view section,
                                   std::string_view key, std::string_view fallback) = 0;

    // Creates the file, section and key as needed, otherwise replaces the value.
    // Returns false when the write was refused; the file is then as it was.
    virtual bool WriteString(std::string_view file, std::string_view section,
                             std::string_view key, std::string_view value) = 0;
};

} // namespace wallturn::platform
