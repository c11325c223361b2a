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
    // A line made by another DesktopError (one that came back from the
    // desktop module as text).
    explicit DesktopError(const std::string& line) : std::runtime_error(line) {}
};

// The desktop module could not be loaded: no desktop it reaches, the X11
// root window included, can be asked.
class DesktopModuleError : public DesktopError {
public:
    using DesktopError::DesktopError;
};

} // namespace wallturn::platform::desktop
