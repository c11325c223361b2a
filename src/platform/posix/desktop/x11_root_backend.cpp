// Any other X11 session: the picture becomes the root window's background,
// drawn into a pixmap of the screen's size. The pixmap is published in the
// root properties that compositors and transparent terminals read, and kept
// alive after this connection closes (RetainPermanent). The previous
// setter's pixmap is freed by killing the client that kept it, as every
// setter following this convention does, so the server holds one wallpaper
// however often it changes.
//
// The picture is placed on each monitor the server tells of (tiled: across
// the whole root; spanned: once across all of them), and read at the size
// each needs: only the part that shows (the upper-left corner of a tile, the
// middle of a larger centred or filling picture) is ever held, never a
// full-size copy of a larger picture.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "picture/picture.h"
#include "platform/posix/desktop/backend.h"
#include "platform/posix/desktop/desktop_error.h"
#include "platform/posix/desktop/x11_connection.h"
#include "platform/posix/desktop/x11_image.h"
#include "platform/posix/desktop/x11_outputs.h"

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

// What one layout reads of the picture: bilinear where it grows, so that
// a picture enlarged to a monitor is smooth.
picture::Request RequestFor(const Layout& layout)
{
    return {{layout.scaledWidth, layout.scaledHeight},
            {layout.part.x, layout.part.y, layout.part.width, layout.part.height},
            picture::Enlarging::Bilinear};
}

bool SameRead(const Layout& a, const Layout& b)
{
    return a.scaledWidth == b.scaledWidth && a.scaledHeight == b.scaledHeight && a.part == b.part;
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

        // Each monitor's part of the picture, read at the size it needs;
        // monitors of one size read it once.
        const std::vector<Box> monitors = Monitors(display);
        std::vector<Layout> layouts;
        const picture::Sizing sizing = [&](picture::Size own) -> std::optional<picture::Request> {
            layouts = LayOut(own.width, own.height, {0, 0, width, height}, monitors, placement);
            return RequestFor(layouts.front());
        };
        std::vector<std::pair<Layout, std::unique_ptr<ZPixmapImage>>> images;
        images.emplace_back(Layout{}, Read(picture, sizing, display, visual, depth));
        images.front().first = layouts.front();
        for (std::size_t i = 1; i < layouts.size(); ++i) {
            const auto same = std::find_if(images.begin(), images.end(),
                                           [&](const auto& image) { return SameRead(image.first, layouts[i]); });
            if (same != images.end()) continue;
            const Layout layout = layouts[i];
            images.emplace_back(layout, Read(picture, [&](picture::Size) { return std::optional(RequestFor(layout)); },
                                             display, visual, depth));
        }

        const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), static_cast<unsigned>(depth));
        const GC gc = XCreateGC(display, pixmap, 0, nullptr);
        if (placement == Placement::Tiled) {
            DrawTiled(display, pixmap, gc, *images.front().second, width, height, depth);
        } else {
            const Layout& first = layouts.front();
            if (layouts.size() > 1 || first.x != 0 || first.y != 0 || first.part.width != width || first.part.height != height) {
                XSetForeground(display, gc, BlackPixel(display, screen));
                XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
            }
            for (const Layout& layout : layouts) {
                ZPixmapImage& image = *std::find_if(images.begin(), images.end(), [&](const auto& read) {
                                           return SameRead(read.first, layout);
                                       })->second;
                XPutImage(display, pixmap, gc, image.Get(), 0, 0, layout.x, layout.y, static_cast<unsigned>(image.Width()),
                          static_cast<unsigned>(image.Height()));
            }
        }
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
    // The picture as `sizing` asks, ready for the screen.
    static std::unique_ptr<ZPixmapImage> Read(const Picture& picture, const picture::Sizing& sizing, Display* display,
                                              const Visual* visual, int depth)
    {
        picture::Reading reading = picture::Read(picture.path, "/", sizing, picture.shown);
        if (reading.verdict != picture::Verdict::Picture)
            throw DesktopError(Label, picture.path + " no longer holds the picture it held when it was checked");
        // A sliver of a picture filling a monitor would grow past what the
        // reader scales to along its long side.
        if (reading.pixels.argb.empty())
            throw DesktopError(Label, "cannot place a picture of " + std::to_string(reading.size.width) + " x "
                                          + std::to_string(reading.size.height) + " so: it would grow too far");
        std::unique_ptr<ZPixmapImage> image = ZPixmapImage::Encode(std::move(reading.pixels), display, visual, depth);
        if (!image)
            throw DesktopError(Label, "draws on TrueColor screens only, not on this one (depth " + std::to_string(depth)
                                          + ")");
        return image;
    }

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

};

} // namespace

std::unique_ptr<Backend> CreateX11RootBackend() { return std::make_unique<X11RootBackend>(); }

} // namespace wallturn::platform::desktop
