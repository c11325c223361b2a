#pragma once
// A connection of its own to the X server, on which protocol errors are
// counted instead of ending the program (Xlib's default), and the loss of
// the server ends only what this connection was doing.
#include <memory>

#include <X11/Xlib.h>

namespace wallturn::platform::desktop {

class X11Connection {
public:
    // The display DISPLAY names; null when there is none or it refuses us.
    // One connection at a time: the error handlers are the process's own.
    static std::unique_ptr<X11Connection> Open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* Get() const { return display_; }
    // Waits for the server to have handled every request sent so far; true
    // when none of them (nor any earlier one since the last call) failed.
    bool Sync();
    bool Lost() const { return lost_; }

private:
    explicit X11Connection(Display* display);
    static int OnError(Display* display, XErrorEvent* event);
    static int OnIOError(Display* display);
    static void OnIOErrorExit(Display* display, void* self);

    Display* display_;
    XErrorHandler previousErrorHandler_;
    XIOErrorHandler previousIOErrorHandler_;
    int errors_ = 0;
    bool lost_ = false;
};

} // namespace wallturn::platform::desktop
