#include "platform/posix/desktop/in_process_desktops.h"

#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/gio_handles.h"

namespace wallturn::platform::desktop {
namespace {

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
    backend->Show(picture, placement);
}

} // namespace wallturn::platform::desktop
