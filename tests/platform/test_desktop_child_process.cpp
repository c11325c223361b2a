// Starting the desktops' helper programs: arguments passed as they are, no
// terminal input, and a helper that hangs is killed with what it started.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/posix/desktop/child_process.h"

namespace wallturn::platform::desktop {
namespace {

using namespace std::chrono_literals;

TEST(RunProgram, PassesEveryArgumentUnchanged)
{
    const std::vector<std::string> arguments = {"two  spaces", "it's \"q\"", "$HOME `id` $(id)", ";|&><*", "", "-n"};
    std::vector<std::string> argv = {"/bin/sh", "-c", "printf '%s|' \"$@\"", "sh"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramRun run = RunProgram(argv, {.captureOutput = true});
    ASSERT_TRUE(run.Succeeded());
    std::string expected;
    for (const std::string& argument : arguments) expected += argument + "|";
    EXPECT_EQ(run.output, expected);
}

TEST(RunProgram, GivesNoInputAndReportsTheExitCode)
{
    // cat would wait for a terminal or a pipe that never ends.
    const ProgramRun read = RunProgram({"cat"}, {.captureOutput = true});
    EXPECT_TRUE(read.Succeeded());
    EXPECT_EQ(read.output, "");

    const ProgramRun failed = RunProgram({"/bin/sh", "-c", "exit 3"});
    EXPECT_TRUE(failed.started);
    EXPECT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_FALSE(failed.Succeeded());
}

TEST(RunProgram, ReportsAProgramThatIsNotThere)
{
    const ProgramRun run = RunProgram({"wallturn-no-such-helper-program"});
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_FALSE(RunProgram({}).started);
}

TEST(RunProgram, KeepsOutputWithinItsLimit)
{
    const ProgramRun run = RunProgram({"/bin/sh", "-c", "head -c 100000 /dev/zero"},
                                      {.captureOutput = true, .maxOutput = 1000});
    EXPECT_TRUE(run.Succeeded()) << "the helper must not block on a full pipe";
    EXPECT_EQ(run.output.size(), 1000u);
}

// Running or stopped; a process that died but is not reaped yet counts as
// gone.
bool Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

TEST(RunProgram, KillsAHungHelperAndWhatItStarted)
{
    // The helper starts a child of its own, says which, and hangs.
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram({"/bin/sh", "-c", "sleep 60 & echo $!; wait"},
                                      {.captureOutput = true, .timeout = 300ms});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the call waited for the helper";
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.finished);
    ASSERT_FALSE(run.output.empty());
    const pid_t grandchild = static_cast<pid_t>(std::stol(run.output));
    // Killed with the helper; the signal may take a moment to land.
    for (int i = 0; i < 100 && Alive(grandchild); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(Alive(grandchild));
}

TEST(RunProgram, StopsWaitingWhenTheHelperEndsButItsChildKeepsTheOutput)
{
    // The helper ends at once; the child it leaves holds standard output.
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram({"/bin/sh", "-c", "echo done; sleep 2 &"},
                                      {.captureOutput = true, .timeout = 20s});
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.output, "done\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

} // namespace
} // namespace wallturn::platform::desktop
