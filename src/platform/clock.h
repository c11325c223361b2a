#pragma once
#include <cstdint>

namespace wallturn::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Time of day of the system clock in UTC, in milliseconds since midnight.
    virtual std::uint32_t MillisecondsSinceMidnightUtc() = 0;
};

} // namespace wallturn::platform
