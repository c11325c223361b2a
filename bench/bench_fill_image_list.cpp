// The catalogue build through the real image list on directories of 1,000,
// 10,000 and 100,000 empty bitmap files, beside a bare listing of the same
// directory: readdir, a stat of every entry, and std::sort of the names by
// their bytes (no locale, no case folding).
//   goals: the build at most 1.5 times the bare listing at 100,000 files;
//          growth no worse than n log n.
// The directories are made once under the temporary folder and kept for later
// runs. The process takes its locale from the environment, as the program
// does, so LC_ALL=en_US.UTF-8 measures a full collation.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/file_list_box.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;
using namespace wallturn;

// Names in no particular order, upper and lower case mixed, as a camera
// folder and a downloads folder together might hold them.
std::string NameOf(std::uint32_t i)
{
    std::uint32_t h = i * 2654435761u;
    h ^= h >> 15;
    char name[32];
    std::snprintf(name, sizeof name, "%s_%08x.%s", (h & 1) ? "IMG" : "img", h, (h & 2) ? "BMP" : "bmp");
    return name;
}

// The directory of `count` files, made on first use.
std::string Directory(std::int64_t count)
{
    const fs::path dir = fs::temp_directory_path() / ("wallturn-bench-list-" + std::to_string(count));
    const fs::path done = dir / ".complete";
    if (!fs::exists(done)) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (std::int64_t i = 0; i < count; ++i) {
            std::ofstream file(dir / NameOf(static_cast<std::uint32_t>(i)));
            if (!file) throw std::runtime_error("cannot create the benchmark files in " + dir.string());
        }
        std::ofstream(done).put('\n');
    }
    return dir.string() + "/";
}

void BM_FillImageList(benchmark::State& state)
{
    const std::string dir = Directory(state.range(0));
    const fs::path start = fs::current_path();
    // The build reads no settings; the service only completes the rotation.
    const fs::path settings = fs::temp_directory_path() / "wallturn-bench-settings";
    platform::posix::PosixProfileService profiles{settings.string()};
    test::RecordingWallpaperSetter desktop;
    test::FixedClock clock;
    const auto directories = platform::CreateDirectoryService();
    controls::TFileListBox list{"FileListBox1", {}, *directories};
    core::Rotation rotation{core::RotationServices{profiles, desktop, clock, platform::PathDelimiters()}, list};
    rotation.FImageDirectory = dir;

    for (auto _ : state) {
        rotation.FillImageList();
        benchmark::DoNotOptimize(rotation.ImageFiles.data());
    }
    if (rotation.ImageFiles.size() != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the list does not hold every file");
    state.SetComplexityN(state.range(0));
    fs::current_path(start);
}

void BM_BareListing(benchmark::State& state)
{
    const std::string dir = Directory(state.range(0));
    std::size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        if (!d) {
            state.SkipWithError("cannot open the directory");
            return;
        }
        while (const dirent* entry = readdir(d)) {
            if (entry->d_name[0] == '.') continue;
            struct stat st {};
            if (fstatat(dirfd(d), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
        }
        closedir(d);
        std::sort(names.begin(), names.end());
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    if (listed != static_cast<std::size_t>(state.range(0))) state.SkipWithError("the listing does not hold every file");
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_FillImageList)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BareListing)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    const char* locale = std::setlocale(LC_ALL, "");
    benchmark::AddCustomContext("LC_COLLATE", locale ? std::setlocale(LC_COLLATE, nullptr) : "C (environment's locale not installed)");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
