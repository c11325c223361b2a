#pragma once
// The names of the monitors connected to the X server (RandR outputs), which
// some desktops use to key their per-monitor settings.
#include <string>
#include <vector>

namespace wallturn::platform::desktop {

// Empty when there is no X display or it has no RandR.
std::vector<std::string> ConnectedOutputNames();

} // namespace wallturn::platform::desktop
