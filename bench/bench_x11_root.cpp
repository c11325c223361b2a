// Applying a 1920 x 1080 bitmap as the X11 root window's wallpaper, as a
// user compares the programs: whole processes, the program's desktop call
// (x11_root_apply) beside feh --bg-tile and feh --bg-center, on the same
// file and the same private Xvfb server, in one run. Every figure is wall
// time per change, from the start of the process to its end (the server has
// drawn the new background by then); the peak resident size of each process
// is printed after the table.
//   goal: the program's call no slower than feh, tiled and centred.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "median_reporter.h"
#include "platform/desktop_test_support.h"

extern char** environ;

namespace {

using namespace wallturn;

struct Setup {
    test::TempDir temp;
    test::ScopedEnvironment environment;
    std::unique_ptr<test::XvfbServer> server;
    std::string picture;
    std::string feh;
    std::string apply;
    std::string settings;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

std::map<std::string, long> peakKib;

// Runs `command` to its end; false when it could not start or failed.
bool RunToEnd(const std::string& label, const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    peakKib[label] = std::max(peakKib[label], usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ApplyThroughTheProgram(benchmark::State& state, const char* label, const char* tile)
{
    Setup& setup = TheSetup();
    for (auto _ : state)
        if (!RunToEnd(label, {setup.apply, setup.settings, tile, setup.picture})) {
            state.SkipWithError("x11_root_apply failed");
            return;
        }
}

void ApplyThroughFeh(benchmark::State& state, const char* label, const char* mode)
{
    Setup& setup = TheSetup();
    if (setup.feh.empty()) {
        state.SkipWithError("feh is not installed");
        return;
    }
    for (auto _ : state)
        if (!RunToEnd(label, {setup.feh, "--no-fehbg", mode, setup.picture})) {
            state.SkipWithError("feh failed");
            return;
        }
}

void BM_ProgramTiled(benchmark::State& state) { ApplyThroughTheProgram(state, "BM_ProgramTiled", "1"); }
void BM_FehBgTile(benchmark::State& state) { ApplyThroughFeh(state, "BM_FehBgTile", "--bg-tile"); }
void BM_ProgramCentred(benchmark::State& state) { ApplyThroughTheProgram(state, "BM_ProgramCentred", "0"); }
void BM_FehBgCenter(benchmark::State& state) { ApplyThroughFeh(state, "BM_FehBgCenter", "--bg-center"); }

BENCHMARK(BM_ProgramTiled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FehBgTile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProgramCentred)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FehBgCenter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Setup& setup = TheSetup();
    test::IsolateSession(setup.environment, setup.temp);
    setup.server = std::make_unique<test::XvfbServer>("1920x1080x24");
    if (!setup.server->Running()) {
        std::cerr << "no Xvfb server could be started (xvfb)\n";
        return 1;
    }
    setup.environment.Set("DISPLAY", setup.server->Display());
    setup.picture = (setup.temp.Path() / "wallpaper 1920x1080.bmp").string();
    test::SaveBitmap(test::PatternImage(1920, 1080), setup.picture);
    setup.feh = test::FindProgram("feh");
    setup.apply = WALLTURN_X11_ROOT_APPLY;
    setup.settings = (setup.temp.Path() / "settings").string();
    std::cout << "Xvfb " << setup.server->Display() << " 1920x1080x24, picture " << setup.picture << "\n";

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ms = reporter.milliseconds;
    for (const auto& [ours, feh, what] : {std::tuple{"BM_ProgramTiled", "BM_FehBgTile", "tiled"},
                                          std::tuple{"BM_ProgramCentred", "BM_FehBgCenter", "centred"}}) {
        if (ms.count(ours) && ms.count(feh))
            std::printf("%s: program / feh (medians, whole processes): %.2f (goal: at most 1.00)\n", what,
                        ms.at(ours) / ms.at(feh));
    }
    for (const auto& [label, kib] : peakKib) std::printf("peak resident size, %s: %.1f MB\n", label.c_str(), static_cast<double>(kib) / 1024.0);
    benchmark::Shutdown();
    // The setup (and the server) goes before the function-local statics of
    // the libraries it uses.
    setup.server.reset();
    return 0;
}
