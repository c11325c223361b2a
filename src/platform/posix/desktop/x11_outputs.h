#pragma once
// What the X server says of its monitors: the names of the connected RandR
// outputs, which some desktops use to key their per-monitor settings, and
// the monitors' rectangles on the root window.
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "platform/common/wallpaper_layout.h"

namespace wallturn::platform::desktop {

// Empty when there is no X display or it has no RandR.
std::vector<std::string> ConnectedOutputNames();

// The monitors of `display`'s default screen, each within the root window,
// none empty, none twice; at least one.
std::vector<Box> Monitors(Display* display);

// The rule behind Monitors, given what each extension answered (empty where
// it is missing or answered nothing) and the root's size: RandR's monitors,
// unless Xinerama's heads cover the whole root and RandR's do not (as
// Xephyr answers with several screens); without either, one monitor as
// large as the root.
std::vector<Box> ChooseMonitors(int rootWidth, int rootHeight, std::vector<Box> randr, std::vector<Box> xinerama);

} // namespace wallturn::platform::desktop
