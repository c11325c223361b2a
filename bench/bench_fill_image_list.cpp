// The catalogue build through the real image list on directories of 1,000,
// 10,000 and 100,000 empty bitmap files, beside two floors measured in the
// same run on the same directories:
//   bytes   readdir without stat, the names sorted by their bytes;
//   folded  readdir without stat, each name decoded, folded to lower case
//           and given its locale collation key (wcsxfrm), sorted by the
//           keys: the comparison the listing needs, and nothing else.
// Printed after the runs: the build's ratio to each floor, its growth from
// 10,000 to 100,000 beside the n log n factor, and the heap the list and
// the catalogue keep per file.
//   goals: at most 1.5 times the folded floor at 100,000 files; growth no
//          worse than n log n.
// The directories are made in a temporary folder at the start and removed at
// the end. The process takes its locale from the environment, as the program
// does, so LC_ALL=en_US.UTF-8 measures a full collation.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "controls/file_list_box.h"
#include "core/rotation.h"
#include "platform/platform.h"
#include "platform/posix/profile_service_posix.h"
#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;
using namespace wallturn;

constexpr std::int64_t Sizes[] = {1000, 10000, 100000};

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

class Directories {
public:
    Directories()
    {
        char pattern[] = "/tmp/wallturn-bench-list-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) throw std::runtime_error("cannot make a temporary folder");
        root_ = made;
    }
    ~Directories()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    Directories(const Directories&) = delete;
    Directories& operator=(const Directories&) = delete;

    // The directory of `count` files, made on first use.
    std::string Of(std::int64_t count)
    {
        const fs::path dir = root_ / std::to_string(count);
        if (!fs::exists(dir)) {
            fs::create_directories(dir);
            for (std::int64_t i = 0; i < count; ++i) {
                std::ofstream file(dir / NameOf(static_cast<std::uint32_t>(i)));
                if (!file) throw std::runtime_error("cannot create the benchmark files in " + dir.string());
            }
        }
        return dir.string() + "/";
    }

private:
    fs::path root_;
};

Directories* directories = nullptr;

bool IsBitmapName(const char* name)
{
    const std::size_t length = std::strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".bmp") == 0;
}

// The regular bitmap files of `dir` by readdir alone: no stat, as the
// listing needs none where the entry says what it is.
std::vector<std::string> ReadNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) throw std::runtime_error("cannot open " + dir);
    while (const dirent* entry = readdir(d.get())) {
        if (entry->d_name[0] == '.' || entry->d_type != DT_REG || !IsBitmapName(entry->d_name)) continue;
        names.emplace_back(entry->d_name);
    }
    return names;
}

void CheckCount(benchmark::State& state, std::size_t listed)
{
    if (listed != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not every file was listed");
    state.SetComplexityN(state.range(0));
}

void BM_FillImageList(benchmark::State& state)
{
    const std::string dir = directories->Of(state.range(0));
    const fs::path start = fs::current_path();
    // The build reads no settings; the service only completes the rotation.
    const fs::path settings = fs::temp_directory_path() / "wallturn-bench-settings";
    platform::posix::PosixProfileService profiles{settings.string()};
    test::RecordingWallpaperSetter desktop;
    test::FixedClock clock;
    const auto service = platform::CreateDirectoryService();
    controls::TFileListBox list{"FileListBox1", {}, *service};
    core::Rotation rotation{core::RotationServices{profiles, desktop, clock, platform::PathDelimiters()}, list};
    rotation.SetImageFolder(dir);

    for (auto _ : state) {
        rotation.FillImageList();
        benchmark::DoNotOptimize(rotation.Catalogue().size());
    }
    CheckCount(state, rotation.Catalogue().size());
    fs::current_path(start);
}

void BM_FloorBytes(benchmark::State& state)
{
    const std::string dir = directories->Of(state.range(0));
    std::size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::string> names = ReadNames(dir);
        std::sort(names.begin(), names.end());
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    CheckCount(state, listed);
}

void BM_FloorFolded(benchmark::State& state)
{
    const std::string dir = directories->Of(state.range(0));
    std::size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::string> names = ReadNames(dir);
        std::vector<std::wstring> keys(names.size());
        std::wstring wide;
        for (std::size_t i = 0; i < names.size(); ++i) {
            wide.resize(names[i].size());
            const std::size_t length = std::mbstowcs(wide.data(), names[i].c_str(), wide.size());
            wide.resize(length == static_cast<std::size_t>(-1) ? 0 : length);
            for (wchar_t& wc : wide) wc = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc)));
            keys[i].resize(std::wcsxfrm(nullptr, wide.c_str(), 0) + 1);
            keys[i].resize(std::wcsxfrm(keys[i].data(), wide.c_str(), keys[i].size()));
        }
        std::vector<std::size_t> order(names.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::vector<std::string> sorted;
        sorted.reserve(names.size());
        for (const std::size_t i : order) sorted.push_back(std::move(names[i]));
        listed = sorted.size();
        benchmark::DoNotOptimize(sorted.data());
    }
    CheckCount(state, listed);
}

BENCHMARK(BM_FillImageList)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FloorBytes)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FloorFolded)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// The console's report, with each run's time kept for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const std::int64_t size = std::stoll(run.run_name.args);
            ms[{name, size}] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::pair<std::string, std::int64_t>, double> ms;
};

// The heap that the list and the catalogue keep between two builds.
double KeptBytesPerFile(std::int64_t count)
{
    const std::string dir = directories->Of(count);
    const fs::path start = fs::current_path();
    platform::posix::PosixProfileService profiles{(fs::temp_directory_path() / "wallturn-bench-settings").string()};
    test::RecordingWallpaperSetter desktop;
    test::FixedClock clock;
    const auto service = platform::CreateDirectoryService();
    const std::size_t before = mallinfo2().uordblks;
    auto list = std::make_unique<controls::TFileListBox>("FileListBox1", controls::Bounds{}, *service);
    auto rotation = std::make_unique<core::Rotation>(
        core::RotationServices{profiles, desktop, clock, platform::PathDelimiters()}, *list);
    rotation->SetImageFolder(dir);
    rotation->FillImageList();
    const std::size_t after = mallinfo2().uordblks;
    fs::current_path(start);
    return static_cast<double>(after - before) / static_cast<double>(count);
}

void PrintSummary(const RecordingReporter& reporter)
{
    const auto time = [&](const char* name, std::int64_t size) {
        const auto found = reporter.ms.find({name, size});
        return found == reporter.ms.end() ? NAN : found->second;
    };
    std::printf("\nThe build beside its floors (same run):\n");
    std::printf("%10s %12s %14s %16s\n", "files", "build ms", "/ bytes floor", "/ folded floor");
    for (const std::int64_t size : Sizes) {
        const double build = time("BM_FillImageList", size);
        std::printf("%10lld %12.2f %14.2f %16.2f\n", static_cast<long long>(size), build,
                    build / time("BM_FloorBytes", size), build / time("BM_FloorFolded", size));
    }
    const double nLogN = 10.0 * std::log(100000.0) / std::log(10000.0);
    std::printf("Growth from 10,000 to 100,000 files (n log n: %.2f):\n", nLogN);
    for (const char* name : {"BM_FillImageList", "BM_FloorBytes", "BM_FloorFolded"})
        std::printf("  %-18s %6.2f\n", name, time(name, 100000) / time(name, 10000));
    std::printf("Heap kept by the list and the catalogue at 100,000 files: %.0f bytes per file\n",
                KeptBytesPerFile(100000));
}

} // namespace

int main(int argc, char** argv)
{
    const char* locale = std::setlocale(LC_ALL, "");
    benchmark::AddCustomContext("LC_COLLATE", locale ? std::setlocale(LC_COLLATE, nullptr) : "C (environment's locale not installed)");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Directories made;
    directories = &made;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    directories = nullptr;
    return 0;
}
