// The command line both front ends read, and the request lines a later start
// hands the running program.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using wallturn::app::Invocation;
using wallturn::app::Request;
using Action = Invocation::Action;

// One row of the table: the arguments handed over and the reading expected from them. The request
// is compared only where the action is Send, so Request::Show in the other rows is a filler. The
// error is compared in every row and therefore stays empty wherever nothing is refused.
struct ArgumentsCase {
    const char* label;
    std::vector<std::string> arguments;
    Action action;
    Request request; // for Send
    std::string error; // for Refuse
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// struct that has no stream operator is shown as raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.label; }

class CommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLine, ReadsOneOptionAndRefusesTheRest)
{
    const ArgumentsCase& c = GetParam();
    const Invocation read = wallturn::app::ReadCommandLine(c.arguments);
    EXPECT_EQ(read.action, c.action);
    if (c.action == Action::Send) {
        EXPECT_EQ(read.request, c.request);
    }
    // Stands outside the branch, so a command line that is accepted must also leave no error text
    // behind.
    EXPECT_EQ(read.error, c.error);
}

// The refusals show three rules. Two arguments are too many even when they are the same; a lone
// one that starts with a dash must match an option exactly, in case and without "=2" after it;
// anything else, the empty string included, counts as a file or folder. The lambda at the end
// makes each label part of a test name, so labels must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::Values(
    ArgumentsCase{"none", {}, Action::Start, Request::Show, ""},
    ArgumentsCase{"show", {"--show"}, Action::Start, Request::Show, ""},
    ArgumentsCase{"hidden", {"--hidden"}, Action::StartHidden, Request::Show, ""},
    ArgumentsCase{"next", {"--next"}, Action::Send, Request::Next, ""},
    ArgumentsCase{"previous", {"--previous"}, Action::Send, Request::Previous, ""},
    ArgumentsCase{"pause", {"--pause"}, Action::Send, Request::Pause, ""},
    ArgumentsCase{"resume", {"--resume"}, Action::Send, Request::Resume, ""},
    ArgumentsCase{"toggle_pause", {"--toggle-pause"}, Action::Send, Request::TogglePause, ""},
    ArgumentsCase{"quit", {"--quit"}, Action::Send, Request::Quit, ""},
    ArgumentsCase{"help", {"--help"}, Action::PrintHelp, Request::Show, ""},
    ArgumentsCase{"help_short", {"-h"}, Action::PrintHelp, Request::Show, ""},
    ArgumentsCase{"version", {"--version"}, Action::PrintVersion, Request::Show, ""},
    ArgumentsCase{"two_options", {"--next", "--pause"}, Action::Refuse, Request::Show, "one option at a time"},
    ArgumentsCase{"the_same_twice", {"--next", "--next"}, Action::Refuse, Request::Show, "one option at a time"},
    ArgumentsCase{"unknown", {"--nxt"}, Action::Refuse, Request::Show, "unknown option '--nxt'"},
    // The channel's own word for a start with --hidden is no option.
    ArgumentsCase{"channel_word", {"--hello"}, Action::Refuse, Request::Show, "unknown option '--hello'"},
    ArgumentsCase{"single_dash", {"-next"}, Action::Refuse, Request::Show, "unknown option '-next'"},
    ArgumentsCase{"upper_case", {"--NEXT"}, Action::Refuse, Request::Show, "unknown option '--NEXT'"},
    ArgumentsCase{"with_a_value", {"--next=2"}, Action::Refuse, Request::Show, "unknown option '--next=2'"},
    ArgumentsCase{"dashes_only", {"--"}, Action::Refuse, Request::Show, "unknown option '--'"},
    ArgumentsCase{"qt_option", {"-style"}, Action::Refuse, Request::Show, "unknown option '-style'"},
    ArgumentsCase{"a_file", {"sea.bmp"}, Action::Refuse, Request::Show,
                  "no file or folder is taken on the command line ('sea.bmp')"},
    ArgumentsCase{"empty", {""}, Action::Refuse, Request::Show, "no file or folder is taken on the command line ('')"}),
    [](const auto& row) { return std::string(row.param.label); });

// Ties the help text to the reader: an option has to be both listed and accepted. The list is kept
// by hand, so a new option is checked here only once it is added.
TEST(CommandLineHelp, NamesEveryOptionItReads)
{
    const std::string help = wallturn::app::HelpText();
    for (const char* option : {"--show", "--hidden", "--next", "--previous", "--pause", "--resume", "--toggle-pause",
                               "--quit", "--help", "--version"}) {
        // The spaces around the option make it stand as an indented entry of its own; a longer
        // word that merely begins with it does not count.
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
        // Rules out refusal only; which action an option leads to is checked by the table above.
        EXPECT_NE(wallturn::app::ReadCommandLine({option}).action, Action::Refuse) << option;
    }
    EXPECT_EQ(help.back(), '\n');
    // Searching backwards from position 0 can match only at the very start, so 0 means the text
    // begins with this word and a space.
    EXPECT_EQ(wallturn::app::VersionText().rfind("wallturn ", 0), 0u);
}

// One line as received and whether it is a request. Where taken is false, the request is a filler
// that nothing compares.
struct LineCase {
    const char* label;
    std::string line;
    bool taken;
    Request request;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class RequestLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(RequestLines, OnlyAKnownWordAndItsNewlineIsARequest)
{
    const LineCase& c = GetParam();
    const auto request = wallturn::app::RequestFromLine(c.line);
    // An assertion that ends the test on a mismatch, so the dereference below never meets an empty
    // optional.
    ASSERT_EQ(request.has_value(), c.taken);
    if (c.taken) {
        EXPECT_EQ(*request, c.request);
    }
}

// A request is the exact word and one newline, with no trimming or folding of case. The channel
// takes "hello", although the command line refuses "--hello". The two NUL rows give their length
// of 6, because a string built from the literal alone would stop at the NUL, and "next" without
// its newline is already a row of its own.
INSTANTIATE_TEST_SUITE_P(Lines, RequestLines, ::testing::Values(
    LineCase{"show", "show\n", true, Request::Show},
    LineCase{"next", "next\n", true, Request::Next},
    LineCase{"toggle_pause", "toggle-pause\n", true, Request::TogglePause},
    LineCase{"hello", "hello\n", true, Request::Hello},
    LineCase{"no_newline", "next", false, Request::Show},
    LineCase{"carriage_return", "next\r\n", false, Request::Show},
    LineCase{"two_lines", "next\nnext\n", false, Request::Show},
    LineCase{"space_before", " next\n", false, Request::Show},
    LineCase{"nul_inside", std::string("ne\0xt\n", 6), false, Request::Show},
    LineCase{"nul_after", std::string("next\0\n", 6), false, Request::Show},
    LineCase{"upper_case", "NEXT\n", false, Request::Show},
    LineCase{"with_dashes", "--next\n", false, Request::Show},
    LineCase{"empty_line", "\n", false, Request::Show},
    LineCase{"nothing", "", false, Request::Show},
    LineCase{"too_long", std::string(70, 'x') + "\n", false, Request::Show}),
    [](const auto& row) { return std::string(row.param.label); });

// A round trip over the listed requests. Two requests that shared a line would fail it, since that
// line can be read back as only one of them.
TEST(RequestLines, EveryRequestTravelsAsItsOwnLine)
{
    for (const Request request : {Request::Show, Request::Next, Request::Previous, Request::Pause, Request::Resume,
                                  Request::TogglePause, Request::Quit, Request::Hello}) {
        const std::string line = wallturn::app::RequestLine(request);
        // The limit has to cover the newline too, which is part of the line measured here.
        ASSERT_LE(line.size(), wallturn::app::MaxRequestLineBytes);
        EXPECT_EQ(wallturn::app::RequestFromLine(line), request) << line;
    }
}

} // namespace
