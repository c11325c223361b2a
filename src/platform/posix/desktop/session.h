#pragma once
// Which desktop the program runs on, told by the variables the session sets.
#include <string>

namespace wallturn::platform::desktop {

enum class Desktop {
    Unknown,  // no desktop whose wallpaper the program knows how to change
    Gnome,    // GNOME and the desktops that keep its background keys
    Cinnamon,
    Mate,
    Xfce,
    Plasma,
    Sway,
    X11Root, // any other X11 session: the root window itself
};

const char* DesktopName(Desktop desktop);

struct SessionEnvironment {
    std::string currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string desktopSession; // DESKTOP_SESSION
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string display;        // DISPLAY
    std::string swaySocket;     // SWAYSOCK
    std::string busAddress{};       // DBUS_SESSION_BUS_ADDRESS
    std::string runtimeDirectory{}; // XDG_RUNTIME_DIR
    std::string cacheHome{};        // XDG_CACHE_HOME
    std::string home{};             // HOME
};

SessionEnvironment ReadSessionEnvironment();

// The entries of XDG_CURRENT_DESKTOP decide, first known one first; then
// DESKTOP_SESSION; then a sway socket; then a plain X11 display. A Wayland
// session of an unknown compositor gets Unknown: its X11 root window, if there
// is one, is not what the user sees.
Desktop ChooseDesktop(const SessionEnvironment& session);

} // namespace wallturn::platform::desktop
