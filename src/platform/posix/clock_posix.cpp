/*
 * Supplies the program's clock, read from the system's wall clock.
 */
#include <chrono>
#include <memory>

#include "platform/platform.h"

namespace wallturn::platform {

namespace {
class SystemClock final : public Clock {
public:
    std::uint32_t MillisecondsSinceMidnightUtc() override
    {
        using namespace std::chrono;
        const auto now = system_clock::now();
        // The clock's epoch is a UTC midnight, so flooring to days finds today's; the difference
        // stays below 86,400,000 and fits 32 bits.
        const auto sinceMidnight = now - floor<days>(now);
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(sinceMidnight).count());
    }
};
} // namespace

std::unique_ptr<Clock> CreateClock()
{
    return std::make_unique<SystemClock>();
}

} // namespace wallturn::platform
