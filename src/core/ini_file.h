#pragma once
// The profile-file accessor: holds a bare file name and nothing else. Creating
// it touches no file; every read and write is one call to the profile service.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile_service.h"

namespace wallturn::core {

class TIniFile {
public:
    TIniFile(platform::ProfileService& service, std::string fileName)
        : service_(service), fileName_(std::move(fileName))
    {
    }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback);
    // Reads the text and converts it by the integer text rules; an empty or
    // invalid text yields `fallback`. Never fails.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback);

    // Both raise Exception("Unable to write to <file name>") when the service
    // refuses the write. A value holding a line break or a NUL byte is refused
    // before it reaches the service: it would add lines to the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

private:
    platform::ProfileService& service_;
    std::string fileName_;
};

} // namespace wallturn::core
