/*
 * Turns the session's environment variables into one choice of desktop. The environment is read
 * once into a plain struct, and the choice works on that struct alone, so it gives the same answer
 * for the same values. Names are compared in lower case against a single table, exactly or by
 * prefix depending on the variable they come from.
 */
#include "platform/posix/desktop/session.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace wallturn::platform::desktop {
namespace {

std::string Variable(const char* name)
{
    // An unset variable and one set to nothing both become an empty string, which the choice below
    // takes as absent.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // ASCII letters only, so the result does not depend on the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

struct NameRule {
    std::string_view name; // lower case
    bool prefix;           // also matches names that merely start with it
    Desktop desktop;
};

// Names the desktops put into XDG_CURRENT_DESKTOP (exact) and into
// DESKTOP_SESSION (often with a suffix: "gnome-xorg", "plasmawayland").
constexpr NameRule Rules[] = {
    {"gnome", true, Desktop::Gnome},      {"ubuntu", true, Desktop::Gnome},     {"unity", true, Desktop::Gnome},
    {"budgie", true, Desktop::Gnome},     {"pantheon", true, Desktop::Gnome},   {"x-cinnamon", false, Desktop::Cinnamon},
    {"cinnamon", true, Desktop::Cinnamon}, {"mate", false, Desktop::Mate},      {"xfce", true, Desktop::Xfce},
    {"xubuntu", false, Desktop::Xfce},    {"kde", true, Desktop::Plasma},       {"plasma", true, Desktop::Plasma},
    {"sway", false, Desktop::Sway},
};

Desktop MatchName(std::string_view name, bool allowPrefix)
{
    const std::string lower = Lower(name);
    for (const NameRule& rule : Rules) {
        if (lower == rule.name) return rule.desktop;
        // With prefixes allowed, "gnome-xorg" matches "gnome"; without them it matches nothing.
        // "mate" has no prefix flag, so "mate-x" stays unknown either way.
        if (allowPrefix && rule.prefix && lower.size() > rule.name.size() && lower.starts_with(rule.name))
            return rule.desktop;
    }
    return Desktop::Unknown;
}

} // namespace

const char* DesktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Unknown: return "none";
    case Desktop::Gnome: return "GNOME";
    case Desktop::Cinnamon: return "Cinnamon";
    case Desktop::Mate: return "MATE";
    case Desktop::Xfce: return "XFCE";
    case Desktop::Plasma: return "Plasma";
    case Desktop::Sway: return "sway";
    case Desktop::X11Root: return "X11 root window";
    }
    return "none";
}

SessionEnvironment ReadSessionEnvironment()
{
    // Filled by position: the order must follow the struct's members, and as all are strings the
    // compiler would not notice a swap.
    return {Variable("XDG_CURRENT_DESKTOP"), Variable("DESKTOP_SESSION"), Variable("WAYLAND_DISPLAY"),
            Variable("DISPLAY"),             Variable("SWAYSOCK"),        Variable("DBUS_SESSION_BUS_ADDRESS"),
            Variable("XDG_RUNTIME_DIR"),     Variable("XDG_CACHE_HOME"),  Variable("HOME")};
}

Desktop ChooseDesktop(const SessionEnvironment& session)
{
    std::string_view entries = session.currentDesktop;
    while (!entries.empty()) {
        const std::size_t colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        if (const Desktop desktop = MatchName(entry, false); desktop != Desktop::Unknown) return desktop;
        // "Foo:GNOME" tries "Foo", then "GNOME". The last entry has no colon and must end the loop
        // here: npos + 1 wraps to 0 and would start the same entry again.
        entries = colon == std::string_view::npos ? std::string_view{} : entries.substr(colon + 1);
    }
    if (const Desktop desktop = MatchName(session.desktopSession, true); desktop != Desktop::Unknown) return desktop;
    if (!session.swaySocket.empty()) return Desktop::Sway;
    if (!session.display.empty() && session.waylandDisplay.empty()) return Desktop::X11Root;
    return Desktop::Unknown;
}

} // namespace wallturn::platform::desktop
