// Applying a 1920 x 1080 bitmap as the X11 root window's wallpaper through
// the program's desktop call, beside feh --bg-tile and feh --bg-center on
// the same file and the same private Xvfb server, in one run. Every figure
// is wall time per change, from the call (or the start of feh) until the
// server has drawn the new background.
//   goal: the program's call no slower than feh, tiled and centred.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>

#include "platform/desktop_test_support.h"
#include "platform/platform.h"
#include "platform/posix/desktop/child_process.h"
#include "platform/posix/profile_service_posix.h"

namespace {

using namespace wallturn;

struct Setup {
    test::TempDir temp;
    test::ScopedEnvironment environment;
    std::unique_ptr<test::XvfbServer> server;
    std::string picture;
    std::string feh;
    std::unique_ptr<platform::posix::PosixProfileService> profiles;
    std::unique_ptr<platform::WallpaperSetter> setter;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void ApplyThroughTheProgram(benchmark::State& state, const char* tileWallpaper)
{
    Setup& setup = TheSetup();
    setup.profiles->WriteString("WIN.INI", "Desktop", "TileWallpaper", tileWallpaper);
    for (auto _ : state) setup.setter->SetDesktopWallpaper(setup.picture);
}

void ApplyThroughFeh(benchmark::State& state, const char* mode)
{
    Setup& setup = TheSetup();
    if (setup.feh.empty()) {
        state.SkipWithError("feh is not installed");
        return;
    }
    for (auto _ : state) {
        const platform::desktop::ProgramRun run =
            platform::desktop::RunProgram({setup.feh, "--no-fehbg", mode, setup.picture});
        if (!run.Succeeded()) {
            state.SkipWithError("feh failed");
            return;
        }
    }
}

void BM_ProgramTiled(benchmark::State& state) { ApplyThroughTheProgram(state, "1"); }
void BM_FehBgTile(benchmark::State& state) { ApplyThroughFeh(state, "--bg-tile"); }
void BM_ProgramCentred(benchmark::State& state) { ApplyThroughTheProgram(state, "0"); }
void BM_FehBgCenter(benchmark::State& state) { ApplyThroughFeh(state, "--bg-center"); }

BENCHMARK(BM_ProgramTiled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FehBgTile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ProgramCentred)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FehBgCenter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
    setup.profiles = std::make_unique<platform::posix::PosixProfileService>((setup.temp.Path() / "settings").string());
    setup.setter = platform::CreateWallpaperSetter(*setup.profiles);
    std::cout << "Xvfb " << setup.server->Display() << " 1920x1080x24, picture " << setup.picture << "\n";

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The setup (and the server) goes before the function-local statics of
    // the libraries it uses.
    setup.setter.reset();
    setup.server.reset();
    return 0;
}
