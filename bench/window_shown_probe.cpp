// Times a program from its start to the first complete drawing of its window,
// and reads its resident memory after that; the program itself prints nothing.
//
//   window_shown_probe [--settle-ms N] [--idle-ms M] [--unmanaged] [--blank] [--frame FILE.ppm]
//                      TITLE PROGRAM [ARGS...]
//
// Starts PROGRAM with this process's environment and waits for a top-level
// window titled TITLE to be mapped and then drawn: shown is the moment the X
// Damage the program has caused in that window covers the whole window and
// its pixels are not all alike (a window the server has only cleared, or
// that shows only its background, is not drawn yet). --blank drops the second
// condition, for a window that is meant to be empty. Then it prints one line
//   shown_ms=<ms> mapped_ms=<ms> idle_ms=<ms> rss_kib=<VmRSS> hwm_kib=<VmHWM>
// and ends the program. Memory is read N ms after the window was shown (0 by
// default) and, with --idle-ms, not before the program has used no processor
// time for M ms on end: a program that goes on with its start-up once its
// window shows is measured when that work is done. idle_ms is when the
// program last used the processor before that quiet spell (the window's
// showing without --idle-ms). --frame saves the window as it was at that
// first complete drawing. The clock is CLOCK_MONOTONIC, started just before
// the spawn.
// Run it on an X server without a window manager: a top-level window then
// stays a child of the root, whose creation and map events this program
// watches; each window is watched for damage from its creation on, before it
// can draw anything.
// --unmanaged also counts override-redirect windows, which is how Wine maps
// its windows when told to draw their frames itself (no window manager).
// Exit code 75: the window was mapped before this program had begun to
// watch it (it fell behind on a busy machine), so this start was not timed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr int NotWatchedInTime = 75;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::optional<std::string> TextProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    if (format == 8) text = std::string(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
}

bool HasTitle(Display* display, Window window, const std::string& title)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    return TextProperty(display, window, netName) == title || TextProperty(display, window, XA_WM_NAME) == title;
}

long StatusKib(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Processor time of every thread of `pid` so far, in nanoseconds.
std::uint64_t CpuNs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return 0;
    std::uint64_t total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        std::uint64_t ns = 0;
        if (stat >> ns) total += ns;
    }
    closedir(dir);
    return total;
}

// Waits until `pid` has used no processor time for `quietMs` on end; returns
// when it last used some, on the probe's clock.
double WaitIdle(pid_t pid, long quietMs, double start, double since)
{
    std::uint64_t used = CpuNs(pid);
    double lastBusy = since;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double now = NowMs() - start;
        const std::uint64_t nowUsed = CpuNs(pid);
        if (nowUsed != used) {
            used = nowUsed;
            lastBusy = now;
        } else if (now - lastBusy >= static_cast<double>(quietMs) || now > kTimeoutMs) {
            return lastBusy;
        }
    }
}

// X errors here come from windows that vanish between an event and the
// requests about them; such a window is simply not the one looked for.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void EndChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A top-level window of the program and what it has drawn so far.
struct Watched {
    Region damaged = XCreateRegion();
    int width = 0;
    int height = 0;
    bool mappedBeforeWatched = false;
};

bool Covers(const Watched& window)
{
    return window.width > 0 && window.height > 0 &&
           XRectInRegion(window.damaged, 0, 0, static_cast<unsigned>(window.width),
                         static_cast<unsigned>(window.height)) == RectangleIn;
}

// The window's pixels as the server holds them, or null when it cannot be read.
XImage* ReadWindow(Display* display, Window window, const Watched& watched)
{
    return XGetImage(display, window, 0, 0, static_cast<unsigned>(watched.width),
                     static_cast<unsigned>(watched.height), AllPlanes, ZPixmap);
}

bool AllAlike(const XImage& image)
{
    const int bytes = image.bits_per_pixel / 8;
    if (bytes < 1) return false; // packed pixels are not read here: taken as drawn
    const char* first = image.data;
    for (int y = 0; y < image.height; ++y) {
        const char* row = image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line;
        for (int x = 0; x < image.width; ++x)
            if (std::memcmp(row + static_cast<std::ptrdiff_t>(x) * bytes, first, static_cast<std::size_t>(bytes)) != 0)
                return false;
    }
    return true;
}

int ChannelOf(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

bool SavePpm(const XImage& image, const Visual& visual, const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(ChannelOf(pixel, visual.red_mask)),
                                          static_cast<unsigned char>(ChannelOf(pixel, visual.green_mask)),
                                          static_cast<unsigned char>(ChannelOf(pixel, visual.blue_mask))};
            std::fwrite(rgb, 1, 3, out);
        }
    return std::fclose(out) == 0;
}

struct Options {
    long settleMs = 0;
    long idleMs = 0;
    bool unmanaged = false;
    bool blank = false;
    std::string frame;
    std::string title;
    char** command = nullptr;
};

int Usage()
{
    std::fprintf(stderr, "usage: window_shown_probe [--settle-ms N] [--idle-ms M] [--unmanaged] [--blank] "
                         "[--frame FILE.ppm] TITLE PROGRAM [ARGS...]\n");
    return 2;
}

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    int next = 1;
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
        const std::string flag = argv[next];
        const bool hasValue = next + 1 < argc;
        if (flag == "--settle-ms" && hasValue) options.settleMs = std::strtol(argv[++next], nullptr, 10);
        else if (flag == "--idle-ms" && hasValue) options.idleMs = std::strtol(argv[++next], nullptr, 10);
        else if (flag == "--frame" && hasValue) options.frame = argv[++next];
        else if (flag == "--unmanaged") options.unmanaged = true;
        else if (flag == "--blank") options.blank = true;
        else return std::nullopt;
    }
    if (argc - next < 2) return std::nullopt;
    options.title = argv[next];
    options.command = argv + next + 1;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = ParseOptions(argc, argv);
    if (!parsed) return Usage();
    const Options& options = *parsed;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_shown_probe: cannot open the X display\n");
        return 1;
    }
    int damageEvents = 0;
    int damageErrors = 0;
    if (!XDamageQueryExtension(display, &damageEvents, &damageErrors)) {
        std::fprintf(stderr, "window_shown_probe: the X server has no Damage extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    pid_t pid = 0;
    const double start = NowMs();
    if (posix_spawnp(&pid, options.command[0], nullptr, nullptr, options.command, environ) != 0) {
        std::fprintf(stderr, "window_shown_probe: cannot start %s\n", options.command[0]);
        return 1;
    }

    std::map<Window, Watched> windows;
    Window target = None;
    std::optional<double> mapped;
    std::optional<double> shown;
    XImage* frame = nullptr;
    // The target's drawing is judged once the events queued so far are in
    // (one drawing arrives as several rectangles), as of the last of them.
    std::optional<double> drawnAt;
    while (!shown) {
        const double elapsed = NowMs() - start;
        if (elapsed > kTimeoutMs) break;
        if (XPending(display) == 0 && drawnAt) {
            const Watched& watched = windows.at(target);
            if (Covers(watched)) {
                if (XImage* image = ReadWindow(display, target, watched)) {
                    if (options.blank || !AllAlike(*image)) {
                        shown = drawnAt;
                        frame = image;
                        break;
                    }
                    XDestroyImage(image);
                }
            }
            drawnAt.reset();
            continue;
        }
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 50);
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "window_shown_probe: %s ended before showing a window\n", options.command[0]);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const double at = NowMs() - start;
        if (event.type == CreateNotify && (options.unmanaged || !event.xcreatewindow.override_redirect)) {
            Watched& watched = windows[event.xcreatewindow.window];
            watched.width = event.xcreatewindow.width;
            watched.height = event.xcreatewindow.height;
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            // Damage counts only what is drawn from now on: a window that is
            // already on the screen may have drawn before.
            XWindowAttributes attributes{};
            watched.mappedBeforeWatched = XGetWindowAttributes(display, event.xcreatewindow.window, &attributes) &&
                                          attributes.map_state != IsUnmapped;
        } else if (event.type == ConfigureNotify) {
            if (const auto found = windows.find(event.xconfigure.window); found != windows.end()) {
                found->second.width = event.xconfigure.width;
                found->second.height = event.xconfigure.height;
            }
        } else if (event.type == DestroyNotify) {
            if (event.xdestroywindow.window == target) break;
            if (const auto found = windows.find(event.xdestroywindow.window); found != windows.end()) {
                XDestroyRegion(found->second.damaged);
                windows.erase(found);
            }
        } else if (event.type == MapNotify && target == None && windows.count(event.xmap.window) != 0 &&
                   HasTitle(display, event.xmap.window, options.title)) {
            if (windows[event.xmap.window].mappedBeforeWatched) {
                // This start cannot be timed (the probe fell behind on a busy
                // machine), which says nothing of the program: try again.
                std::fprintf(stderr, "window_shown_probe: the window was on the screen before it could be watched\n");
                EndChild(pid);
                return NotWatchedInTime;
            }
            target = event.xmap.window;
            mapped = at;
        } else if (event.type == damageEvents + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const auto found = windows.find(damage.drawable);
            if (found == windows.end()) continue;
            XRectangle area{damage.area.x, damage.area.y, damage.area.width, damage.area.height};
            XUnionRectWithRegion(&area, found->second.damaged, found->second.damaged);
            if (damage.drawable == target) drawnAt = at;
        }
    }
    if (!shown) {
        std::fprintf(stderr, "window_shown_probe: no window titled \"%s\" %s within %d ms\n", options.title.c_str(),
                     mapped ? "was drawn in full" : "was shown", kTimeoutMs);
        EndChild(pid);
        return 1;
    }
    if (!options.frame.empty() && !SavePpm(*frame, *DefaultVisual(display, DefaultScreen(display)), options.frame))
        std::fprintf(stderr, "window_shown_probe: cannot write %s\n", options.frame.c_str());
    XDestroyImage(frame);

    const double idle = options.idleMs > 0 ? WaitIdle(pid, options.idleMs, start, *shown) : *shown;
    if (options.settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
    const long rss = StatusKib(pid, "VmRSS");
    const long hwm = StatusKib(pid, "VmHWM");
    EndChild(pid);
    XCloseDisplay(display);
    std::printf("shown_ms=%.1f mapped_ms=%.1f idle_ms=%.1f rss_kib=%ld hwm_kib=%ld\n", *shown, *mapped, idle, rss,
                hwm);
    return 0;
}
