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
    // The session the tests run on, while there is one.
    static X11Session* Current() { return current_; }
    // A window manager that answers late, as on a loaded machine: stopped
    // (SIGSTOP) until resumed, it answers nothing meanwhile and then all at once.
    void PauseWindowManager() const;
    void ResumeWindowManager() const;

private:
    bool StartServer(std::string& display);
    pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1, const std::string& output = {});
    std::string display_;
    std::string problem_;
    std::string home_;
    std::vector<pid_t> children_;
    pid_t windowManager_ = -1;
    static X11Session* current_;
};

} // namespace wallturn::test
