/*
 * Supplies the UTC time of day from the Windows system clock, without the date.
 */
#include <windows.h>

#include <memory>

#include "platform/platform.h"

namespace wallturn::platform {

namespace {
class SystemClock final : public Clock {
public:
    std::uint32_t MillisecondsSinceMidnightUtc() override
    {
        SYSTEMTIME now{};
        GetSystemTime(&now);
        // 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3,723,004.
        return ((static_cast<std::uint32_t>(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond) * 1000 +
               now.wMilliseconds;
    }
};
} // namespace

std::unique_ptr<Clock> CreateClock()
{
    return std::make_unique<SystemClock>();
}

} // namespace wallturn::platform
