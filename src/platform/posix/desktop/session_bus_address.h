#pragma once
// Which D-Bus session bus the program talks to: the one rule, used by the
// desktops, the tray icon and the check at start-up alike.
#include <string>
#include <string_view>

#include "platform/posix/desktop/session.h"

namespace wallturn::platform::desktop {

// The entry the program appends to DBUS_SESSION_BUS_ADDRESS at start where
// the bus did not answer (see session_bus_check.h). It has no colon, which
// makes libdbus refuse the whole address at once, where it would otherwise
// wait for the bus, or start one of its own (dbus-launch) where the session
// names none; the program's own rule below passes over it.
inline constexpr std::string_view NotForLibdbus = "not-for-libdbus";

// The address to connect to: DBUS_SESSION_BUS_ADDRESS, else the socket
// "bus" in the runtime folder. Only transports that connect (unix, tcp) are
// kept: "autolaunch:" and its kind would start a program found on PATH.
// Empty when the session names none.
std::string SessionBusAddress(const SessionEnvironment& session);

// DBUS_SESSION_BUS_ADDRESS as the session set it, without the entry above.
std::string_view SessionBusVariable(std::string_view value);

} // namespace wallturn::platform::desktop
