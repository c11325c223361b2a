// Any other X11 session: the picture becomes the root window's background,
// drawn into a pixmap of the screen's size. The pixmap is published in the
// root properties that compositors and transparent terminals read, and kept
// alive after this connection closes (RetainPermanent). The previous
// setter's pixmap is freed by killing the client that kept it, as every
// setter following this convention does, so the server holds one wallpaper
// however often it changes.
//
// The picture is read at the screen's size: only the part that shows (the
// upper-left corner of a tile, the middle of a larger centred picture) is
// ever held, never a full-size copy of a larger picture.
#include <algorithm>
#include <optional>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "picture/picture.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/x11_connection.h"
#include "platform/posix/desktop/x11_image.h"

namespace wallturn::platform::desktop {
namespace {

constexpr char Label[] = "X11 root window (Xlib)";

class ServerGrab {
public:
    explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }
    ~ServerGrab() { XUngrabServer(display_); }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    Display* display_;
};

Pixmap ReadPixmapProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &remaining,
                           &data)
            == Success
        && type == XA_PIXMAP && format == 32 && count == 1 && data)
        pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pixmap;
}

using picture::Rect;

// Upper-left corner of a centred picture, cropped evenly where it is larger.
int CentredOffset(int screen, int picture) { return (screen - picture) / 2; }

// The part of a picture of size `own` that shows when it is centred on a
// screen of `width` x `height`, in the picture's coordinates.
Rect CentredPart(picture::Size own, int width, int height)
{
    const int left = std::max(0, -CentredOffset(width, own.width));
    const int top = std::max(0, -CentredOffset(height, own.height));
    return {left, top, std::min(own.width, width), std::min(own.height, height)};
}

class X11RootBackend final : public Backend {
public:
    void Show(const Picture& picture, Placement placement) override
    {
        std::unique_ptr<X11Connection> connection = X11Connection::Open();
        // A server at its limit of clients says so itself (Xlib prints its
        // words), without telling the program.
        if (!connection) throw DesktopError(Label, std::string("cannot open the display ") + XDisplayName(nullptr));
        Display* display = connection->Get();
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        const int width = DisplayWidth(display, screen);
        const int height = DisplayHeight(display, screen);
        const int depth = DefaultDepth(display, screen);
        const Visual* visual = DefaultVisual(display, screen);

        // What shows of the picture at its own size: a tile from the
        // upper-left corner, or the centred picture cut to the screen.
        Rect shown;
        const picture::Sizing sizing = [&](picture::Size own) -> std::optional<picture::Request> {
            shown = placement == Placement::Tiled ? Rect{0, 0, std::min(own.width, width), std::min(own.height, height)}
                                                  : CentredPart(own, width, height);
            return picture::Request{own, {shown.x, shown.y, shown.width, shown.height}};
        };
        picture::Reading reading = picture::Read(picture.path, "/", sizing);
        if (reading.verdict != picture::Verdict::Picture)
            throw DesktopError(Label, picture.path + " no longer holds the picture it held when it was checked");
        const picture::Size own = reading.size;
        std::unique_ptr<ZPixmapImage> image = ZPixmapImage::Encode(std::move(reading.pixels), display, visual, depth);
        if (!image)
            throw DesktopError(Label, "draws on TrueColor screens only, not on this one (depth "
                                          + std::to_string(depth) + ")");

        const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), static_cast<unsigned>(depth));
        const GC gc = XCreateGC(display, pixmap, 0, nullptr);
        if (placement == Placement::Tiled)
            DrawTiled(display, pixmap, gc, *image, width, height, depth);
        else
            DrawCentred(display, pixmap, gc, *image, CentredOffset(width, own.width) + shown.x,
                        CentredOffset(height, own.height) + shown.y, width, height, BlackPixel(display, screen));
        XFreeGC(display, gc);
        // On failure the pixmap goes with the connection: nothing changed.
        if (!connection->Sync())
            throw DesktopError(Label, connection->Lost() ? "the connection to the X server was lost"
                                                         : "the X server refused to draw the picture");

        const Atom rootPixmapAtom = XInternAtom(display, "_XROOTPMAP_ID", False);
        const Atom setRootAtom = XInternAtom(display, "ESETROOT_PMAP_ID", False);
        {
            // No other setter may read or change the properties in between.
            ServerGrab grab(display);
            const Pixmap previous = ReadPixmapProperty(display, root, rootPixmapAtom);
            const Pixmap previousSetRoot = ReadPixmapProperty(display, root, setRootAtom);

            XSetWindowBackgroundPixmap(display, root, pixmap);
            XClearWindow(display, root);
            const auto* value = reinterpret_cast<const unsigned char*>(&pixmap);
            XChangeProperty(display, root, rootPixmapAtom, XA_PIXMAP, 32, PropModeReplace, value, 1);
            XChangeProperty(display, root, setRootAtom, XA_PIXMAP, 32, PropModeReplace, value, 1);
            XSetCloseDownMode(display, RetainPermanent);
            connection->Sync();

            // Equal properties mark a pixmap that its setter left behind for
            // the next one to free; any other pixmap belongs to a program
            // that still runs and is left alone.
            if (previous != None && previous == previousSetRoot && previous != pixmap) {
                XKillClient(display, previous);
                // A setter that already went leaves a BadValue: harmless.
                connection->Sync();
            }
        }
    }

private:
    static void DrawTiled(Display* display, Pixmap target, GC gc, ZPixmapImage& tile, int width, int height, int depth)
    {
        const auto tileWidth = static_cast<unsigned>(tile.Width());
        const auto tileHeight = static_cast<unsigned>(tile.Height());
        if (tile.Width() == width && tile.Height() == height) {
            XPutImage(display, target, gc, tile.Get(), 0, 0, 0, 0, tileWidth, tileHeight);
            return;
        }
        // Sent once and repeated by the server.
        const Pixmap tilePixmap = XCreatePixmap(display, target, tileWidth, tileHeight, static_cast<unsigned>(depth));
        XPutImage(display, tilePixmap, gc, tile.Get(), 0, 0, 0, 0, tileWidth, tileHeight);
        XSetTile(display, gc, tilePixmap);
        XSetTSOrigin(display, gc, 0, 0);
        XSetFillStyle(display, gc, FillTiled);
        XFillRectangle(display, target, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFreePixmap(display, tilePixmap);
    }

    // `shown` is the visible part of the centred picture, placed at (x, y).
    static void DrawCentred(Display* display, Pixmap target, GC gc, ZPixmapImage& shown, int x, int y, int width,
                            int height, unsigned long background)
    {
        if (shown.Width() != width || shown.Height() != height) {
            XSetForeground(display, gc, background);
            XFillRectangle(display, target, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
        XPutImage(display, target, gc, shown.Get(), 0, 0, x, y, static_cast<unsigned>(shown.Width()),
                  static_cast<unsigned>(shown.Height()));
    }
};

} // namespace

std::unique_ptr<Backend> CreateX11RootBackend() { return std::make_unique<X11RootBackend>(); }

} // namespace wallturn::platform::desktop
