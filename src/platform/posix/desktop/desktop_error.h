#pragma once
// A desktop that did not take the picture: which of its interfaces was
// asked, and what it answered (or that it did not answer in time).
#include <stdexcept>
#include <string>

namespace wallturn::platform::desktop {

class DesktopError : public std::runtime_error {
public:
    DesktopError(const std::string& interfaceName, const std::string& answer)
        : std::runtime_error(interfaceName + ": " + answer)
    {
    }
};

} // namespace wallturn::platform::desktop
