#pragma once
// The module's desktops, called in this process: what the desktop module
// runs when the program asks, and what the tests call directly.
#include "platform/posix/desktop/backend.h"

namespace wallturn::platform::desktop {

// Throws DesktopError; `desktop` is neither Unknown nor Sway.
void ShowInProcess(Desktop desktop, const ChangeContext& context, const Picture& picture, Placement placement);

} // namespace wallturn::platform::desktop
