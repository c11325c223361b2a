/*
 * Lists connected monitors over a short-lived X11Connection, which closes on every return. Each
 * failure on the way ends in an empty or shorter list, not an error.
 */
#include "platform/posix/desktop/x11_outputs.h"

#include <X11/extensions/Xrandr.h>

#include "platform/posix/desktop/x11_connection.h"

namespace wallturn::platform::desktop {

std::vector<std::string> ConnectedOutputNames()
{
    std::vector<std::string> names;
    std::unique_ptr<X11Connection> connection = X11Connection::Open();
    if (!connection) return names;
    Display* display = connection->Get();
    int eventBase = 0;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return names;
    // The "Current" variant returns what the server already knows, without the slow probing of the
    // hardware for changes.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return names;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        // An output without information is skipped and the others are still listed.
        if (!output) continue;
        if (output->connection == RR_Connected && output->name)
            names.emplace_back(output->name, static_cast<std::size_t>(output->nameLen));
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return names;
}

} // namespace wallturn::platform::desktop
