#pragma once
// Names handed to the system are C strings there: one cut at a NUL byte
// would address some other file, section or key, so it is refused instead.
#include <string_view>

namespace wallturn::platform {

inline bool HoldsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

} // namespace wallturn::platform
