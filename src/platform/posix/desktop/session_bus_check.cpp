#include "platform/posix/desktop/session_bus_check.h"

#include <cstdlib>

#include "platform/posix/desktop/bus_socket.h"
#include "platform/posix/desktop/session_bus_address.h"

namespace wallturn::platform::desktop {

std::string CheckSessionBusAtStart(std::chrono::milliseconds patience)
{
    const SessionEnvironment session = ReadSessionEnvironment();
    const std::string address = SessionBusAddress(session);
    if (!address.empty()) {
        const BusSocket bus = OpenBusSocket(address, std::chrono::steady_clock::now() + patience);
        // A bus that turns down this user's credentials still answered:
        // libdbus may have a way in that the program lacks.
        if (bus.outcome == BusSocket::Outcome::Ready || bus.outcome == BusSocket::Outcome::Rejected) return address;
    }
    const std::string variable(SessionBusVariable(session.busAddress));
    const std::string refused = variable.empty() ? std::string(NotForLibdbus) : variable + ";" + std::string(NotForLibdbus);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", refused.c_str(), 1);
    return {};
}

} // namespace wallturn::platform::desktop
