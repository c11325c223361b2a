#include "platform/posix/desktop/in_process_desktops.h"

#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/desktop_picture.h"
#include "platform/posix/desktop/gio_handles.h"
#include "platform/posix/desktop/x11_connection.h"
#include "platform/posix/desktop/x11_outputs.h"

namespace wallturn::platform::desktop {
namespace {

// The screen a desktop on an X11 display (its own, or Xwayland's) shows the
// picture on: its largest monitor, or for Span the bounding box of all;
// nothing without a display.
std::optional<picture::Size> X11ScreenSize(Placement placement)
{
    const std::unique_ptr<X11Connection> connection = X11Connection::Open();
    if (!connection) return std::nullopt;
    return ScreenOf(Monitors(connection->Get()), placement);
}

std::unique_ptr<Backend> CreateBackend(Desktop desktop, const ChangeContext& context)
{
    switch (desktop) {
    case Desktop::Gnome: return CreateGnomeBackend(context);
    case Desktop::Cinnamon: return CreateCinnamonBackend(context);
    case Desktop::Mate: return CreateMateBackend(context);
    case Desktop::Xfce: return CreateXfceBackend(context);
    case Desktop::Plasma: return CreatePlasmaBackend(context);
    case Desktop::X11Root: return CreateX11RootBackend();
    case Desktop::Unknown:
    case Desktop::Sway: break;
    }
    throw DesktopError(DesktopName(desktop), "not reached through the desktop module");
}

} // namespace

void ShowInProcess(Desktop desktop, const ChangeContext& context, const Picture& picture, Placement placement)
{
    // Made first: what a backend makes to keep for the program's life stays
    // on the program's main context.
    const std::unique_ptr<Backend> backend = CreateBackend(desktop, context);
    // GLib's notices of this change (settings, bus connections) stay on this
    // thread and go with the change.
    const PrivateMainContext mainContext;
    // The screen is asked only where a bitmap is to be written for it.
    const Picture shown = ShowsAsRead(desktop, picture.kind, picture.turned)
                              ? picture
                              : ForDesktop(desktop, picture, placement, X11ScreenSize(placement), context.session);
    backend->Show(shown, placement);
}

} // namespace wallturn::platform::desktop
