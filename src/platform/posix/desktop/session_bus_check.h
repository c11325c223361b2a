#pragma once
// Qt reaches the session bus through libdbus, on the GUI thread: its
// accessibility bridge connects while the first window is built, and waits
// for the bus's answer however long it takes; and where the session names no
// bus, libdbus starts one (dbus-launch --autolaunch) that outlives the
// program. So before anything else runs the program tries the session's bus
// itself, within a deadline, and unless the bus answered it points libdbus
// at an address that libdbus refuses at once (see NotForLibdbus). The
// program's own connections (the desktops, the tray icon) go on using the
// session's address.
#include <chrono>
#include <string>

namespace wallturn::platform::desktop {

// How long a bus may take to answer the authentication at start: a bus that
// runs answers within a millisecond.
inline constexpr std::chrono::milliseconds StartPatience{500};

// The session bus's address when the bus answered, else empty. Sets the
// environment, so it must run before any other thread does.
std::string CheckSessionBusAtStart(std::chrono::milliseconds patience = StartPatience);

} // namespace wallturn::platform::desktop
