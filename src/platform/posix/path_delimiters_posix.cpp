#include "platform/platform.h"

namespace wallturn::platform {

// Only the slash separates directories here; a colon or a backslash is an
// ordinary character of a file name.
std::string_view PathDelimiters()
{
    return "/";
}

} // namespace wallturn::platform
