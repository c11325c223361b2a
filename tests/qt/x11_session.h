#pragma once
// A private X server (Xvfb on a display it picks itself) with a window
// manager (openbox), for tests of what the window manager sees. Empty when
// either program is missing or does not start.
#include <string>
#include <vector>

#include <sys/types.h>

namespace wallturn::test {

class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }
    // Why the session is not running.
    const std::string& Problem() const { return problem_; }

private:
    bool StartServer(std::string& display);
    pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1, const std::string& output = {});
    std::string display_;
    std::string problem_;
    std::string home_;
    std::vector<pid_t> children_;
};

} // namespace wallturn::test
