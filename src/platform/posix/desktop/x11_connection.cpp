/*
 * Opens a private X connection and routes Xlib's process-wide error callbacks to it. The callbacks
 * find the open object through one file-level pointer, record errors and loss on it, and pass on
 * what concerns other displays. Sync turns the recorded state into a result.
 */
#include "platform/posix/desktop/x11_connection.h"

namespace wallturn::platform::desktop {
namespace {

X11Connection* active = nullptr;

} // namespace

std::unique_ptr<X11Connection> X11Connection::Open()
{
    // A second object would take over `active` and save this class's own handlers as the previous
    // ones.
    if (active) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : display_(display),
      previousErrorHandler_(XSetErrorHandler(&X11Connection::OnError)),
      previousIOErrorHandler_(XSetIOErrorHandler(&X11Connection::OnIOError))
{
    active = this;
    // Returning from this (instead of exiting, the default) leaves the
    // display marked broken: every later call on it returns at once.
    XSetIOErrorExitHandler(display_, &X11Connection::OnIOErrorExit, this);
}

X11Connection::~X11Connection()
{
    // Closing still sends requests and can raise errors, so the handlers and `active` stay in
    // place until it is done.
    XCloseDisplay(display_);
    XSetErrorHandler(previousErrorHandler_);
    XSetIOErrorHandler(previousIOErrorHandler_);
    active = nullptr;
}

bool X11Connection::Sync()
{
    // XSync returns only after the errors of earlier requests have gone through OnError, so the
    // count is complete when it is read.
    if (!lost_) XSync(display_, False);
    const bool clean = errors_ == 0 && !lost_;
    // Errors are forgotten after each report, but a lost connection makes every later Sync false.
    errors_ = 0;
    return clean;
}

int X11Connection::OnError(Display* display, XErrorEvent* event)
{
    if (active && display == active->display_) {
        ++active->errors_;
        return 0;
    }
    // Another connection of the program (the toolkit's): its own handler.
    if (active && active->previousErrorHandler_) return active->previousErrorHandler_(display, event);
    return 0;
}

int X11Connection::OnIOError(Display* display)
{
    if (active && display == active->display_) {
        active->lost_ = true;
        return 0;
    }
    if (active && active->previousIOErrorHandler_) return active->previousIOErrorHandler_(display);
    return 0;
}

void X11Connection::OnIOErrorExit(Display*, void* self)
{
    static_cast<X11Connection*>(self)->lost_ = true;
}

} // namespace wallturn::platform::desktop
