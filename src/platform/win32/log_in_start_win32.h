#pragma once
// The start at log-in on Windows: the value "Wallturn" of the per-user Run
// key, the program's quoted path followed by --hidden.
#include <string>

#include "platform/log_in_start.h"

namespace wallturn::platform::win32 {

inline constexpr const char* RunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RunValue = "Wallturn";

// The value's text for the program at `programPath`.
std::string RunCommand(const std::string& programPath);

class Win32LogInStart final : public LogInStart {
public:
    explicit Win32LogInStart(std::string programPath) : programPath_(std::move(programPath)) {}
    // Whether the value exists.
    bool Enabled() override;
    // Sets or deletes the value; a missing value is deleted already.
    bool SetEnabled(bool enabled) override;
    std::string Where() const override;

private:
    std::string programPath_;
};

} // namespace wallturn::platform::win32
