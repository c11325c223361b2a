// Times a program from its start to the moment its window is shown, and reads
// its resident memory at that moment; the program itself prints nothing.
//
//   window_shown_probe [--settle-ms N] [--idle-ms M] [--unmanaged] TITLE PROGRAM [ARGS...]
//
// Starts PROGRAM with this process's environment, waits for a top-level window
// titled TITLE to be mapped, then prints one line
//   shown_ms=<ms> idle_ms=<ms> rss_kib=<VmRSS> hwm_kib=<VmHWM>
// and ends the program. Memory is read N ms after the window was shown (0 by
// default) and, with --idle-ms, not before the program has used no processor
// time for M ms on end: a program that goes on with its start-up once its
// window shows is measured when that work is done. idle_ms is when the
// program last used the processor before that quiet spell (the window's
// showing without --idle-ms). The clock is CLOCK_MONOTONIC, started just
// before the spawn.
// Run it on an X server without a window manager: a top-level window then
// stays a child of the root, whose map events this program watches.
// --unmanaged also counts override-redirect windows, which is how Wine maps
// its windows when told to draw their frames itself (no window manager).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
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
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 30000;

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

// X errors here come from windows that vanish between the map event and the
// property read; such a window is simply not the one looked for.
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

int Usage()
{
    std::fprintf(stderr, "usage: window_shown_probe [--settle-ms N] [--idle-ms M] [--unmanaged] TITLE PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int next = 1;
    long settleMs = 0;
    if (next + 1 < argc && std::strcmp(argv[next], "--settle-ms") == 0) {
        settleMs = std::strtol(argv[next + 1], nullptr, 10);
        next += 2;
    }
    long idleMs = 0;
    if (next + 1 < argc && std::strcmp(argv[next], "--idle-ms") == 0) {
        idleMs = std::strtol(argv[next + 1], nullptr, 10);
        next += 2;
    }
    bool unmanaged = false;
    if (next < argc && std::strcmp(argv[next], "--unmanaged") == 0) {
        unmanaged = true;
        ++next;
    }
    if (argc - next < 2) return Usage();
    const std::string title = argv[next];
    char** command = argv + next + 1;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_shown_probe: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    pid_t pid = 0;
    const double start = NowMs();
    if (posix_spawnp(&pid, command[0], nullptr, nullptr, command, environ) != 0) {
        std::fprintf(stderr, "window_shown_probe: cannot start %s\n", command[0]);
        return 1;
    }

    std::optional<double> shown;
    while (!shown) {
        const double elapsed = NowMs() - start;
        if (elapsed > kTimeoutMs) break;
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 50);
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "window_shown_probe: %s ended before showing a window\n", command[0]);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && (unmanaged || !event.xmap.override_redirect) &&
            HasTitle(display, event.xmap.window, title))
            shown = NowMs() - start;
    }
    if (!shown) {
        std::fprintf(stderr, "window_shown_probe: no window titled \"%s\" within %d ms\n", title.c_str(), kTimeoutMs);
        EndChild(pid);
        return 1;
    }

    const double idle = idleMs > 0 ? WaitIdle(pid, idleMs, start, *shown) : *shown;
    if (settleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = StatusKib(pid, "VmRSS");
    const long hwm = StatusKib(pid, "VmHWM");
    EndChild(pid);
    XCloseDisplay(display);
    std::printf("shown_ms=%.1f idle_ms=%.1f rss_kib=%ld hwm_kib=%ld\n", *shown, idle, rss, hwm);
    return 0;
}
