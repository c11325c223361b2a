#include "x11_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

// The screen a test unit asks for, or the one most tests are written for.
#ifndef WALLTURN_TEST_SCREEN
#define WALLTURN_TEST_SCREEN "1024x768x24"
#endif

namespace wallturn::test {

namespace {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    return false;
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Whether the X server of `display` takes a connection.
bool Reachable(const std::string& display)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool reached = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return reached;
}

// A window mapped before the window manager starts: the window manager
// takes it over with the windows it finds at its start, after everything
// else of its start, and says so by setting the window's WM_STATE.
class StartProbe {
public:
    explicit StartProbe(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c_, window_);
        const char name[] = "WM_STATE";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof name - 1, name), nullptr);
        if (atom != nullptr) state_ = atom->atom;
        std::free(atom);
    }
    ~StartProbe()
    {
        if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c_, window_);
        xcb_disconnect(c_);
    }
    StartProbe(const StartProbe&) = delete;
    StartProbe& operator=(const StartProbe&) = delete;

    bool TakenOver() const
    {
        if (state_ == XCB_ATOM_NONE) return false;
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, window_, state_, XCB_ATOM_ANY, 0, 2), nullptr);
        const bool set = reply != nullptr && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return set;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t state_ = XCB_ATOM_NONE;
};

} // namespace

X11Session::X11Session()
{
    for (const char* tool : {"Xvfb", "openbox"}) {
        if (!OnPath(tool)) {
            problem_ = std::string(tool) + " is not installed";
            return;
        }
    }
    char home[] = "/tmp/wallturn-x11-home-XXXXXX";
    if (::mkdtemp(home) == nullptr) {
        problem_ = "no home for the window manager";
        return;
    }
    home_ = home;
    std::string display;
    if (!StartServer(display)) return;
    ::setenv("DISPLAY", display.c_str(), 1);
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home_.c_str(), 1);
    // On a loaded machine openbox may take a while to take the root window,
    // and seconds more to finish its start (its settings, theme and fonts);
    // a window mapped in between is lost: openbox never hears of it, and it
    // stays unmapped. The tests need the window manager, so they wait for
    // the end of its start (or for openbox to end) rather than run without.
    const StartProbe probe(display);
    const pid_t openbox = Spawn({"openbox", "--sm-disable"}, -1, home_ + "/openbox.log");
    ::setenv("HOME", oldHome.c_str(), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string ended;
    int status = 0;
    while (!probe.TakenOver() && ended.empty()) {
        if (std::chrono::steady_clock::now() >= deadline) ended = "did not finish its start within 60 s";
        else if (::waitpid(openbox, &status, WNOHANG) == openbox) ended = "ended with status " + std::to_string(status);
        else ::usleep(10000);
    }
    if (!ended.empty()) {
        problem_ = "openbox " + ended + " on " + display + "; openbox said: " + Contents(home_ + "/openbox.log") +
                   " Xvfb said: " + Contents(home_ + "/xvfb.log");
        return;
    }
    display_ = display;
    windowManager_ = openbox;
    current_ = this;
}

X11Session* X11Session::current_ = nullptr;

void X11Session::PauseWindowManager() const
{
    if (windowManager_ > 0) ::kill(windowManager_, SIGSTOP);
}

void X11Session::ResumeWindowManager() const
{
    if (windowManager_ > 0) ::kill(windowManager_, SIGCONT);
}

// Starts Xvfb and waits until its display takes a connection.
bool X11Session::StartServer(std::string& display)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        problem_ = "no pipe";
        return false;
    }
    // -noreset: without it the server starts itself over each time its last
    // client leaves, as the checks here do, and a window manager that
    // connects meanwhile is turned away.
    const pid_t server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", WALLTURN_TEST_SCREEN,
                                "-nolisten", "tcp", "-noreset"},
                               fds[1], home_ + "/xvfb.log");
    ::close(fds[1]);
    // Xvfb writes its display number once it takes connections, and then, in
    // a write of its own, the newline; a reader gone before that newline
    // makes it fail and exit. So the number is read up to the newline.
    std::string number;
    char buffer[16];
    ssize_t got = 0;
    while (number.find('\n') == std::string::npos && (got = ::read(fds[0], buffer, sizeof buffer)) > 0)
        number.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    if (number.find('\n') != std::string::npos) {
        display = ":" + number.substr(0, number.find('\n'));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && ::waitpid(server, nullptr, WNOHANG) == 0) {
            if (Reachable(display)) return true;
            ::usleep(10000);
        }
    }
    problem_ = "Xvfb did not start; it said: " + Contents(home_ + "/xvfb.log");
    return false;
}

X11Session::~X11Session()
{
    if (current_ == this) current_ = nullptr;
    ResumeWindowManager();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        ::kill(*it, SIGTERM);
        ::waitpid(*it, nullptr, 0);
    }
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

pid_t X11Session::Spawn(const std::vector<std::string>& argv, int keepFd, const std::string& output)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int quiet = output.empty() ? ::open("/dev/null", O_RDWR)
                                         : ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) ::close(fd);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid > 0) children_.push_back(pid);
    return pid;
}

} // namespace wallturn::test
