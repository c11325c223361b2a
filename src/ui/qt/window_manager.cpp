#include "ui/qt/window_manager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace wallturn::ui {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atoms of `names`, asked for together: one round trip to the server for
// all of them, not one each.
template <std::size_t N> std::array<xcb_atom_t, N> Atoms(xcb_connection_t* c, const char* const (&names)[N])
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

template <std::size_t N> bool AllKnown(const std::array<xcb_atom_t, N>& atoms)
{
    return std::find(atoms.begin(), atoms.end(), xcb_atom_t{XCB_ATOM_NONE}) == atoms.end();
}

std::vector<xcb_atom_t> StateAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t state)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return {};
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

// The root of a window whose geometry was asked for (sent along with other
// requests, so that the answers come back together).
xcb_window_t RootFrom(xcb_connection_t* c, xcb_get_geometry_cookie_t geometry)
{
    const Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, geometry, nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Whether a window manager that follows the desktop conventions runs: it
// names a window of its own on the root, and that window names itself (a
// window manager that died leaves the root's property behind).
bool ConventionalWindowManagerRuns(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check)
{
    const auto checkWindowOf = [c, check](xcb_window_t window) -> xcb_window_t {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t own = checkWindowOf(root);
    return own != XCB_WINDOW_NONE && checkWindowOf(own) == own;
}

// A client message to the window manager about `window`.
void SendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<uint32_t> data)
{
    if (root == XCB_WINDOW_NONE) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

bool CanPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool SetTaskbarEntry(QWidget& window, bool shown)
{
    xcb_connection_t* c = X11Connection();
    if (c == nullptr) return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const bool mapped = window.windowHandle() != nullptr && window.windowHandle()->isVisible();
    const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(c, id);
    const auto atoms = Atoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"});
    const xcb_window_t root = RootFrom(c, geometry);
    if (!AllKnown(atoms)) return false;
    const auto [state, skip] = atoms;

    if (mapped) {
        // A mapped window's state belongs to the window manager: ask it
        // (remove or add; the last 1 says an application asks).
        SendToWindowManager(c, root, id, state, {shown ? 0u : 1u, skip, 0u, 1u});
    } else {
        // Before mapping, the property itself: the window manager reads it
        // when the window appears, and Qt keeps atoms it does not manage.
        std::vector<xcb_atom_t> stateAtoms = StateAtoms(c, id, state);
        std::erase(stateAtoms, skip);
        if (!shown) stateAtoms.push_back(skip);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(stateAtoms.size()), stateAtoms.data());
    }
    xcb_flush(c);
    return true;
}

bool HasTaskbarEntry(QWidget& window)
{
    xcb_connection_t* c = X11Connection();
    if (c == nullptr) return true;
    const auto [state, skip] = Atoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"});
    const std::vector<xcb_atom_t> atoms = StateAtoms(c, static_cast<xcb_window_t>(window.winId()), state);
    return std::find(atoms.begin(), atoms.end(), skip) == atoms.end();
}

std::optional<QMargins> ExpectedFrame(QWidget& window)
{
    xcb_connection_t* c = X11Connection();
    if (c == nullptr) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(c, id);
    const auto atoms = Atoms(c, {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK"});
    const xcb_window_t root = RootFrom(c, geometry);
    if (!AllKnown(atoms) || root == XCB_WINDOW_NONE) return std::nullopt;
    const auto [extents, request, check] = atoms;
    // The request is one of those conventions: without such a window manager
    // (none at all, or an older kind) nobody would ever answer it.
    if (!ConventionalWindowManagerRuns(c, root, check)) return std::nullopt;
    SendToWindowManager(c, root, id, request, {});
    xcb_flush(c);
    // The window manager answers by setting the property; one that does not
    // know the request never does, so the wait is short.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    do {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            // left, right, top, bottom
            return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                            static_cast<int>(v[3]));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

} // namespace wallturn::ui
