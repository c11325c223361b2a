#include "platform/platform.h"

namespace wallturn::platform {

// A directory part ends at a backslash, or at the colon of a drive ("C:sea.bmp").
// The forward slash, though the system accepts it, does not split a path here.
std::string_view PathDelimiters()
{
    return "\\:";
}

} // namespace wallturn::platform
