/*
 * Asks the X server about its monitors in two separate ways: the names of connected outputs, over
 * a connection opened for that call alone, and the monitors' rectangles, over the caller's
 * display. For the rectangles, Monitors gathers the answers of RandR and Xinerama, an unavailable
 * extension giving an empty list, and ChooseMonitors clips both to the root and picks one. That
 * choice makes no X calls and depends only on the numbers passed in.
 */
#include "platform/posix/desktop/x11_outputs.h"

#include <algorithm>
#include <cstdint>

#include <X11/extensions/Xinerama.h>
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
    // The "Current" call returns the configuration the server already holds, without the slow
    // probing of hardware that XRRGetScreenResources may cause.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return names;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        if (output->connection == RR_Connected && output->name)
            names.emplace_back(output->name, static_cast<std::size_t>(output->nameLen));
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return names;
}

namespace {

// `monitors` cut to the root, without empty or repeated ones (a mirrored
// output is one monitor).
std::vector<Box> WithinRoot(int rootWidth, int rootHeight, const std::vector<Box>& monitors)
{
    std::vector<Box> kept;
    for (const Box& monitor : monitors) {
        const std::int64_t left = std::max(monitor.x, 0);
        const std::int64_t top = std::max(monitor.y, 0);
        // Summed in 64 bits, since a position plus a size may exceed int. A monitor 1920 wide at x
        // = -100 on a root 1600 wide ends at min(1820, 1600) and is kept as 0 to 1600.
        const std::int64_t right = std::min<std::int64_t>(std::int64_t{monitor.x} + monitor.width, rootWidth);
        const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{monitor.y} + monitor.height, rootHeight);
        // Drops monitors wholly outside the root as well as empty ones: clipping makes their edges
        // meet or cross.
        if (right <= left || bottom <= top) continue;
        const Box box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                      static_cast<int>(bottom - top)};
        if (std::find(kept.begin(), kept.end(), box) == kept.end()) kept.push_back(box);
    }
    return kept;
}

// Whether the monitors' bounding box is the whole root.
bool CoverRoot(int rootWidth, int rootHeight, const std::vector<Box>& monitors)
{
    if (monitors.empty()) return false;
    int right = 0;
    int bottom = 0;
    int left = rootWidth;
    int top = rootHeight;
    for (const Box& monitor : monitors) {
        left = std::min(left, monitor.x);
        top = std::min(top, monitor.y);
        // These int sums cannot overflow, because ChooseMonitors passes only lists that WithinRoot
        // has already clipped.
        right = std::max(right, monitor.x + monitor.width);
        bottom = std::max(bottom, monitor.y + monitor.height);
    }
    // Only the outer edges count: 800x600 monitors at (0, 0) and (800, 600) cover a 1600x1200
    // root, though two of its quarters stay bare.
    return left == 0 && top == 0 && right == rootWidth && bottom == rootHeight;
}

std::vector<Box> RandrMonitors(Display* display, Window root)
{
    std::vector<Box> boxes;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Monitors came with RandR 1.5.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)
        || major * 100 + minor < 105)
        return boxes;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (!monitors) return boxes;
    for (int i = 0; i < count; ++i) boxes.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
    XRRFreeMonitors(monitors);
    return boxes;
}

std::vector<Box> XineramaHeads(Display* display)
{
    std::vector<Box> boxes;
    int eventBase = 0;
    int errorBase = 0;
    // The extension can be present but inactive, so both are checked before the heads are read.
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) return boxes;
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    if (!heads) return boxes;
    for (int i = 0; i < count; ++i) boxes.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
    XFree(heads);
    return boxes;
}

} // namespace

std::vector<Box> ChooseMonitors(int rootWidth, int rootHeight, std::vector<Box> randr, std::vector<Box> xinerama)
{
    // Clipping comes before the choice, so that a list of nothing but empty or outlying rectangles
    // counts as no answer.
    randr = WithinRoot(rootWidth, rootHeight, randr);
    xinerama = WithinRoot(rootWidth, rootHeight, xinerama);
    // On a 2560x1024 root, a single RandR monitor of 1280x1024 loses to two Xinerama heads that
    // together reach 2560. Where both lists cover the root, or neither does, RandR's is kept.
    if (!xinerama.empty() && (randr.empty() || (!CoverRoot(rootWidth, rootHeight, randr) && CoverRoot(rootWidth, rootHeight, xinerama))))
        return xinerama;
    if (!randr.empty()) return randr;
    return {{0, 0, rootWidth, rootHeight}};
}

std::vector<Box> Monitors(Display* display)
{
    const int screen = DefaultScreen(display);
    return ChooseMonitors(DisplayWidth(display, screen), DisplayHeight(display, screen),
                          RandrMonitors(display, RootWindow(display, screen)), XineramaHeads(display));
}

} // namespace wallturn::platform::desktop
