#pragma once
// The start at log-in on Linux: an XDG autostart entry,
// "<config home>/autostart/wallturn.desktop", that runs the program with
// --hidden.
#include <string>

#include "platform/log_in_start.h"

namespace wallturn::platform::posix {

// The entry's text for the program at `programPath` (an absolute path).
std::string AutostartEntry(const std::string& programPath);

class PosixLogInStart final : public LogInStart {
public:
    // `configHome` as ConfigHomeDirectory gives it; empty refuses every change.
    PosixLogInStart(std::string configHome, std::string programPath);

    // Whether the entry exists.
    bool Enabled() override;
    // Writes the entry in one rename (the folder created as needed), or
    // removes it; a missing entry is removed already.
    bool SetEnabled(bool enabled) override;
    std::string Where() const override { return entryPath_; }

private:
    std::string folder_;
    std::string entryPath_;
    std::string programPath_;
};

} // namespace wallturn::platform::posix
