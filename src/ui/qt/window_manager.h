#pragma once
// What the window manager knows of a window and Qt offers no way to ask:
// whether it has an entry of its own in the taskbar (on X11 the state
// _NET_WM_STATE_SKIP_TASKBAR) and how wide its frame will be before it is
// first shown. Elsewhere than on X11 these calls do nothing.
#include <optional>

#include <QMargins>

class QWidget;

namespace wallturn::ui {

// Returns false when the platform cannot express it.
bool SetTaskbarEntry(QWidget& window, bool shown);
// Reads the state back from the window's property; true where it cannot
// be read.
bool HasTaskbarEntry(QWidget& window);

// Whether the program can place its windows. A Wayland compositor places
// every window by its own rules and gives a client no way to ask for a
// place (sway centres a fixed-size window as it floats it, KWin centres by
// default, weston cascades); the fixed size is all the program can say.
bool CanPlaceWindows();

// The frame the window manager will put round the window, asked for before
// the window is mapped; nothing when no window manager answers in time.
std::optional<QMargins> ExpectedFrame(QWidget& window);

} // namespace wallturn::ui
