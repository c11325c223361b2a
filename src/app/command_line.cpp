/*
 * Turns the program's arguments into one Invocation, and requests into channel lines and back. One
 * word table serves both directions and the options that send a request, so an option and its line
 * cannot drift apart. Nothing here prints, sends or exits; the caller acts on the value or text
 * returned.
 */
#include "app/command_line.h"

#include <array>
#include <utility>

namespace wallturn::app {

namespace {

struct Word {
    Request request;
    std::string_view word;
};

// The words of the channel, which are the options' names without their dashes.
constexpr std::array<Word, 8> Words{{
    {Request::Show, "show"},
    {Request::Next, "next"},
    {Request::Previous, "previous"},
    {Request::Pause, "pause"},
    {Request::Resume, "resume"},
    {Request::TogglePause, "toggle-pause"},
    {Request::Quit, "quit"},
    {Request::Hello, "hello"},
}};

// Matches the whole word, case included: "Next", "next " and an empty word all give none.
std::optional<Request> RequestNamed(std::string_view word)
{
    for (const Word& known : Words)
        if (known.word == word) return known.request;
    return std::nullopt;
}

Invocation Refused(std::string error)
{
    Invocation refused;
    refused.action = Invocation::Action::Refuse;
    refused.error = std::move(error);
    return refused;
}

// The request counts only with Action::Send; other actions leave it at the default.
Invocation Doing(Invocation::Action action, Request request = Request::Show)
{
    Invocation invocation;
    invocation.action = action;
    invocation.request = request;
    return invocation;
}

} // namespace

// Tests run from the fixed options to the table and then to the refusals, so the first match
// decides. More than one argument is refused before any is looked at, even if each is valid.
Invocation ReadCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return Doing(Invocation::Action::Start);
    if (arguments.size() > 1) return Refused("one option at a time");
    const std::string& option = arguments.front();
    if (option == "--help" || option == "-h") return Doing(Invocation::Action::PrintHelp);
    if (option == "--version") return Doing(Invocation::Action::PrintVersion);
    if (option == "--hidden") return Doing(Invocation::Action::StartHidden);
    if (option == "--show") return Doing(Invocation::Action::Start);
    // A bare "--" fails the length test and ends as an unknown option. "--next" is looked up as
    // "next", through a view into the caller's string.
    if (option.size() > 2 && option.compare(0, 2, "--") == 0) {
        const std::optional<Request> request = RequestNamed(std::string_view(option).substr(2));
        // "--show" has returned above, so in practice this keeps out "--hello", which is a word of
        // the channel but no option and is refused below.
        if (request && *request != Request::Show && *request != Request::Hello)
            return Doing(Invocation::Action::Send, *request);
    }
    // The empty test guards front(); an empty argument falls through to the last refusal.
    if (!option.empty() && option.front() == '-') return Refused("unknown option '" + option + "'");
    return Refused("no file or folder is taken on the command line ('" + option + "')");
}

std::string HelpText()
{
    return "Usage: wallturn [OPTION]\n"
           "Rotates the desktop wallpaper through a folder of pictures.\n"
           "\n"
           "Without an option, starts Wallturn and shows its options window, or\n"
           "brings back the window of the Wallturn already running.\n"
           "\n"
           "  --show          the same as no option\n"
           "  --hidden        start with the tray icon only, without the window\n"
           "                  (a Wallturn already running is left as it is)\n"
           "  --next          the next picture now, as when the interval is up\n"
           "  --previous      back to the picture shown before\n"
           "  --pause         stop changing the picture until resumed\n"
           "  --resume        go on changing the picture\n"
           "  --toggle-pause  pause when running, resume when paused\n"
           "  --quit          end Wallturn, as its Exit does\n"
           "  --help          show this text and end\n"
           "  --version       show the version and end\n"
           "\n"
           "--next, --previous, --pause, --resume, --toggle-pause and --quit go to the\n"
           "Wallturn that runs; with none running they say so and end with code 1.\n";
}

std::string VersionText() { return std::string("wallturn ") + WALLTURN_VERSION + "\n"; }

std::string NotRunningLine() { return "wallturn: no Wallturn is running"; }

std::string RefusedLine(const std::string& error)
{
    return "wallturn: " + error + "; see 'wallturn --help'";
}

std::string RequestLine(Request request)
{
    for (const Word& known : Words)
        if (known.request == request) return std::string(known.word) + "\n";
    // Reached only by a request without a row in Words. A new Request needs one, or its line comes
    // out empty, which RequestFromLine refuses.
    return {};
}

std::optional<Request> RequestFromLine(std::string_view line)
{
    // The empty test must come before back(), which is undefined on an empty view. The longest
    // known line, "toggle-pause" and its newline, is 13 bytes, well within the limit.
    if (line.size() > MaxRequestLineBytes || line.empty() || line.back() != '\n') return std::nullopt;
    // Only one newline is cut: "next\r\n" leaves "next\r", which matches no word.
    return RequestNamed(line.substr(0, line.size() - 1));
}

} // namespace wallturn::app
