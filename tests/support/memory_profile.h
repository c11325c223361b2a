#pragma once
// A profile service that keeps its files in memory, for tests of the routines
// above it that need a working service but not the files on disk. Section and
// key names match without regard to ASCII case, as profile files do.
#include <map>
#include <string>
#include <string_view>

#include "platform/profile_service.h"

namespace wallturn::test {

class MemoryProfileService final : public platform::ProfileService {
public:
    std::string ReadString(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view fallback) override;
    bool WriteString(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value) override;

private:
    static std::string Address(std::string_view file, std::string_view section, std::string_view key);
    std::map<std::string, std::string> values_;
};

} // namespace wallturn::test
