#pragma once
// Starting a desktop's helper program: no shell, an argument vector, standard
// input from /dev/null, and a time limit after which the helper (with its
// process group) is killed, so that a hung helper never hangs the program.
#include <chrono>
#include <string>
#include <vector>

namespace wallturn::platform::desktop {

struct ProgramRun {
    bool started = false;  // false: the program could not be started at all
    bool finished = false; // false: it ran out of time and was killed
    int exitCode = -1;     // when finished; -1 when a signal ended it
    std::string output;    // its standard output, when asked for

    bool Succeeded() const { return finished && exitCode == 0; }
};

struct ProgramOptions {
    bool captureOutput = false; // otherwise standard output is discarded
    std::chrono::milliseconds timeout{5000};
    // Output past this is read and dropped, so a runaway helper cannot
    // exhaust memory.
    std::size_t maxOutput = 1u << 20;
};

// `argv[0]` is looked up on PATH. Standard error is always discarded.
ProgramRun RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

} // namespace wallturn::platform::desktop
