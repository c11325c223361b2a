#pragma once
// Whether the system starts the program when the user logs in, and the
// switch for it: an XDG autostart entry on Linux, the per-user Run key on
// Windows. Either starts the program with --hidden, so that a log-in shows
// the tray icon and no window.
#include <memory>
#include <string>

namespace wallturn::platform {

class LogInStart {
public:
    virtual ~LogInStart() = default;
    virtual bool Enabled() = 0;
    // Adds or removes the start; false when the system refused, with
    // nothing changed.
    virtual bool SetEnabled(bool enabled) = 0;
    // Where the start is kept, as a refused write names it.
    virtual std::string Where() const = 0;
};

// The start of the program running now, for the user running it.
std::unique_ptr<LogInStart> CreateLogInStart();

} // namespace wallturn::platform
