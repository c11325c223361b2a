// The floor of bench_x11_root: the least a process does to make a bitmap the
// X11 root window's wallpaper as the desktops read it, for the one kind of
// file the benchmark uses (24 bits a pixel, uncompressed, bottom-up, exactly
// the screen's size, on a 24-bit TrueColor screen): the file read once, its
// rows turned into the screen's pixels once, sent with one XPutImage into a
// pixmap that becomes the root's background and is published in
// _XROOTPMAP_ID and ESETROOT_PMAP_ID and kept after the process ends, and
// the previous setter's pixmap freed. No checks beyond what keeps it from
// reading out of bounds, no other file format, no scaling, no tiling.
//   x11_root_floor PICTURE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

std::uint32_t Little(const std::vector<unsigned char>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

Pixmap PixmapProperty(Display* display, Window root, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(display, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_PIXMAP && format == 32 && count == 1 && data != nullptr)
        pixmap = *reinterpret_cast<Pixmap*>(data);
    if (data != nullptr) XFree(data);
    return pixmap;
}

int Fail(const char* why)
{
    std::fprintf(stderr, "x11_root_floor: %s\n", why);
    return 1;
}

// A setter that went already leaves a BadValue on the kill: harmless.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return Fail("usage: x11_root_floor PICTURE");
    std::vector<unsigned char> bytes;
    if (std::FILE* file = std::fopen(argv[1], "rb")) {
        std::fseek(file, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::max(0L, std::ftell(file))));
        std::rewind(file);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return Fail("not a bitmap");
    const std::size_t offset = Little(bytes, 10, 4);
    const int width = static_cast<int>(Little(bytes, 18, 4));
    const int height = static_cast<int>(Little(bytes, 22, 4));
    if (Little(bytes, 28, 2) != 24 || Little(bytes, 30, 4) != 0 || width <= 0 || height <= 0)
        return Fail("not a bottom-up 24-bit bitmap");
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (bytes.size() < offset + stride * static_cast<std::size_t>(height)) return Fail("the file is short");

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return Fail("cannot open the display");
    XSetErrorHandler(IgnoreXError);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    if (DisplayWidth(display, screen) != width || DisplayHeight(display, screen) != height ||
        DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF)
        return Fail("the picture is not of the screen's size and format");

    auto* pixels = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
    if (pixels == nullptr) return Fail("out of memory");
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bytes.data() + offset + stride * static_cast<std::size_t>(height - 1 - y);
        std::uint32_t* out = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x, row += 3) out[x] = row[0] | row[1] << 8 | static_cast<std::uint32_t>(row[2]) << 16;
    }
    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return Fail("cannot make the image");
    const Pixmap pixmap =
        XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height), 24);
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display, gc);
    XDestroyImage(image);

    const Atom rootPixmap = XInternAtom(display, "_XROOTPMAP_ID", False);
    const Atom setRoot = XInternAtom(display, "ESETROOT_PMAP_ID", False);
    XGrabServer(display);
    const Pixmap previous = PixmapProperty(display, root, rootPixmap);
    const bool previousLeftBehind = previous != None && previous == PixmapProperty(display, root, setRoot);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XChangeProperty(display, root, rootPixmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XChangeProperty(display, root, setRoot, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XSetCloseDownMode(display, RetainPermanent);
    if (previousLeftBehind) XKillClient(display, previous);
    XUngrabServer(display);
    XCloseDisplay(display);
    return 0;
}
