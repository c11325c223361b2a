#pragma once
// The desktops reached through GIO (GSettings, xfconf and Plasma over
// D-Bus) and Xlib with its RandR and shape extensions (the X11 root
// window). These libraries are used only on some desktops and cost every
// start that links them, so the program keeps them in a module of its own
// (the desktop module, desktop_module.cpp) that it loads at the first change
// that needs it; the tests link the same backends into themselves. Which of
// the two a build gets is chosen by the library it links:
// module_desktops_loaded.cpp or module_desktops_linked.cpp.
#include "platform/posix/desktop/backend.h"

namespace wallturn::platform::desktop {

// Every desktop but sway (whose socket needs nothing of these libraries).
// Throws DesktopError as the backend does, and DesktopModuleError where the
// module cannot be loaded.
void ShowOnModuleDesktop(Desktop desktop, const ChangeContext& context, const Picture& picture,
                         Placement placement);

} // namespace wallturn::platform::desktop
