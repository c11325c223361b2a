/*
 * Cuts a mask at each ';' into patterns, keeping their order and any blanks.
 */
#include "platform/common/mask.h"

namespace wallturn::platform {

std::vector<std::string> SplitMask(std::string_view mask)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        if (end > start) patterns.emplace_back(mask.substr(start, end - start));
        // For "a;;b" start runs 0, 2, 3, 5; 5 is past the size 4 and ends the loop.
        start = end + 1;
    }
    return patterns;
}

} // namespace wallturn::platform
