#pragma once
// Whether a window has an entry of its own in the taskbar. On X11 this is the
// window manager state _NET_WM_STATE_SKIP_TASKBAR; elsewhere Qt offers no
// way to set it and the call does nothing.
class QWidget;

namespace wallturn::ui {

// Returns false when the platform cannot express it.
bool SetTaskbarEntry(QWidget& window, bool shown);
// Reads the state back from the window's property; true where it cannot
// be read.
bool HasTaskbarEntry(QWidget& window);

} // namespace wallturn::ui
