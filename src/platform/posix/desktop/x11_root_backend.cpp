// Any other X11 session: the picture becomes the root window's background,
// drawn into a pixmap of the screen's size. The pixmap is published in the
// root properties that compositors and transparent terminals read, and kept
// alive after this connection closes (RetainPermanent). The previous
// setter's pixmap is freed by killing the client that kept it, as every
// setter following this convention does, so the server holds one wallpaper
// however often it changes.
#include <algorithm>

// Qt's headers before Xlib's, whose macros (Status, None) clash with them.
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/x11_image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/posix/desktop/x11_connection.h"

namespace wallturn::platform::desktop {
namespace {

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

// Upper-left corner of a centred picture, cropped evenly where it is larger.
int CentredOffset(int screen, int picture) { return (screen - picture) / 2; }

class X11RootBackend final : public Backend {
public:
    void Show(const Picture& picture, Placement placement) override
    {
        std::unique_ptr<X11Connection> connection = X11Connection::Open();
        if (!connection) return;
        Display* display = connection->Get();
        const int screen = DefaultScreen(display);
        const Window root = RootWindow(display, screen);
        const int width = DisplayWidth(display, screen);
        const int height = DisplayHeight(display, screen);
        const int depth = DefaultDepth(display, screen);
        const Visual* visual = DefaultVisual(display, screen);

        const QImage pixels = picture.image.convertToFormat(
            picture.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (pixels.isNull()) return;

        const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), static_cast<unsigned>(depth));
        const GC gc = XCreateGC(display, pixmap, 0, nullptr);
        const bool drawn = placement == Placement::Tiled
            ? DrawTiled(display, pixmap, gc, pixels, width, height, visual, depth)
            : DrawCentred(display, pixmap, gc, pixels, width, height, visual, depth, BlackPixel(display, screen));
        XFreeGC(display, gc);
        // On failure the pixmap goes with the connection: nothing changed.
        if (!drawn || !connection->Sync()) return;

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
    static bool DrawTiled(Display* display, Pixmap target, GC gc, const QImage& pixels, int width, int height,
                          const Visual* visual, int depth)
    {
        // Tiles start in the upper-left corner, so only the part of a large
        // picture that fits the screen is ever seen.
        const QRect tile(0, 0, std::min(pixels.width(), width), std::min(pixels.height(), height));
        std::unique_ptr<ZPixmapImage> image = ZPixmapImage::Encode(pixels, tile, display, visual, depth);
        if (!image) return false;
        if (tile.width() == width && tile.height() == height) {
            XPutImage(display, target, gc, image->Get(), 0, 0, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
            return true;
        }
        // Sent once and repeated by the server.
        const Pixmap tilePixmap = XCreatePixmap(display, target, static_cast<unsigned>(tile.width()),
                                                static_cast<unsigned>(tile.height()), static_cast<unsigned>(depth));
        XPutImage(display, tilePixmap, gc, image->Get(), 0, 0, 0, 0, static_cast<unsigned>(tile.width()),
                  static_cast<unsigned>(tile.height()));
        XSetTile(display, gc, tilePixmap);
        XSetTSOrigin(display, gc, 0, 0);
        XSetFillStyle(display, gc, FillTiled);
        XFillRectangle(display, target, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFreePixmap(display, tilePixmap);
        return true;
    }

    static bool DrawCentred(Display* display, Pixmap target, GC gc, const QImage& pixels, int width, int height,
                            const Visual* visual, int depth, unsigned long background)
    {
        const QRect placed(CentredOffset(width, pixels.width()), CentredOffset(height, pixels.height()),
                           pixels.width(), pixels.height());
        const QRect visible = placed.intersected(QRect(0, 0, width, height));
        std::unique_ptr<ZPixmapImage> image =
            ZPixmapImage::Encode(pixels, visible.translated(-placed.topLeft()), display, visual, depth);
        if (!image) return false;
        if (visible.size() != QSize(width, height)) {
            XSetForeground(display, gc, background);
            XFillRectangle(display, target, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
        XPutImage(display, target, gc, image->Get(), 0, 0, visible.x(), visible.y(),
                  static_cast<unsigned>(visible.width()), static_cast<unsigned>(visible.height()));
        return true;
    }
};

} // namespace

std::unique_ptr<Backend> CreateX11RootBackend() { return std::make_unique<X11RootBackend>(); }

} // namespace wallturn::platform::desktop
