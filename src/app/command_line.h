#pragma once
// The program's command line, read the same way by both front ends, and the
// requests a later start hands the running program over the one-instance
// channel (a line on the local socket, a WM_COPYDATA message on Windows).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wallturn::app {

// What the running program is asked to do. Each is what the user's own step
// of the same name does: a menu item can run the same Program::Perform.
enum class Request {
    Show,        // bring the options window back
    Next,        // the next picture now
    Previous,    // the picture before
    Pause,
    Resume,
    TogglePause, // pause when running, resume when paused
    Quit,        // end the program, as Exit does
    Hello,       // nothing: a start with --hidden checks that one runs
};

// What a start is to do, read off its arguments.
struct Invocation {
    enum class Action {
        Start,       // no option or --show: ask the running one for its window, else start
        StartHidden, // --hidden: start without showing the window; a running one is left as it is
        Send,        // ask the running program for `request`; none running is an error
        PrintHelp,
        PrintVersion,
        Refuse,      // the arguments are wrong: `error` says why
    };
    Action action = Action::Start;
    Request request = Request::Show;
    std::string error;
};

// `arguments` without the program's own name. One option at most.
Invocation ReadCommandLine(const std::vector<std::string>& arguments);

// The text of --help and of --version, each ending in a newline.
std::string HelpText();
std::string VersionText();
// The line told when a request finds no running program, and when the
// arguments are refused (`error` from Invocation), without a newline.
std::string NotRunningLine();
std::string RefusedLine(const std::string& error);
// Exit codes besides 0.
constexpr int ExitNotRunning = 1;
constexpr int ExitUsage = 2;

// A request as it travels: one word and a newline.
std::string RequestLine(Request request);
// The request a line holds: exactly one word the program knows and its
// newline, nothing before or after; anything else is none.
std::optional<Request> RequestFromLine(std::string_view line);
// No request line is longer.
constexpr std::size_t MaxRequestLineBytes = 64;

} // namespace wallturn::app
