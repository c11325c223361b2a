// The preview's load of a large bitmap and of a run-length bomb, beside the
// floor: one sequential read of the same file. Memory is the
// peak resident size (VmHWM) of a fresh process of this program that loads
// one picture, so that nothing the benchmark itself holds counts.
//   goals: 6000 x 4000 24-bit preview at most 1.5 times the read, at most
//          8 MB peak growth; a 10000 x 10000 run-length file of at most
//          2 KB previewed in at most 0.3 s, at most 64 MB peak in all.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/image.h"
#include "median_reporter.h"
#include "support/bitmap_files.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

using namespace wallturn;

constexpr int BitmapWidth = 6000;
constexpr int BitmapHeight = 4000;

// 10000 x 10000 pixels, 8 bits a pixel, run-length coded: 100 rows of one
// white run, then the end of the picture.
std::string RunLengthBomb()
{
    std::string bytes(14 + 40 + 8, '\0');
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    std::string runs;
    for (int row = 0; row < 100; ++row) runs += std::string("\xFF\x01\x00\x00", 4);
    runs += std::string("\x00\x01", 2);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<std::uint32_t>(bytes.size() + runs.size()));
    put(10, static_cast<std::uint32_t>(bytes.size()));
    put(14, 40);
    put(18, 10000);
    put(22, 10000);
    put(26, 1 | 8 << 16);
    put(30, 1);
    put(46, 2);
    put(58, 0xFFFFFF);
    return bytes + runs;
}

// The two files, removed at exit.
class Files {
public:
    Files() : folder_(std::filesystem::temp_directory_path() / ("wallturn-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder_);
        Write(Large(), test::MakeBitmap({.width = BitmapWidth, .height = BitmapHeight}));
        Write(Bomb(), RunLengthBomb());
    }
    ~Files() { std::filesystem::remove_all(folder_); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    std::string Large() const { return (folder_ / "large.bmp").string(); }
    std::string Bomb() const { return (folder_ / "bomb.bmp").string(); }

private:
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path folder_;
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

// The preview as the options window has it: 267 x 200, stretched.
std::unique_ptr<controls::TImage> MakePreview(ui::QtPictureDecoder& decoder)
{
    auto image = std::make_unique<controls::TImage>("Image1", controls::Bounds{2, 2, 267, 200}, decoder, "/");
    image->SetStretch(true);
    return image;
}

// The floor: the whole file read once, front to back, through one buffer of
// the size the reader takes a file in. Reading into one buffer the size of
// the file would add the cost of writing 70 MB to memory beyond every cache,
// which no preview pays: it is not the least work. The buffer starts on a
// page, as the reader's does: the system copies into memory a few bytes past
// a cache line several times more slowly, and where an ordinary allocation
// lands is chance.
void BM_SequentialRead(benchmark::State& state)
{
    const std::string path = TheFiles().Large();
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    constexpr std::size_t Piece = 256 * 1024;
    const std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::aligned_alloc(4096, Piece)), &std::free);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        for (;;) {
            const ssize_t got = read(fd, buffer.get(), Piece);
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
            benchmark::DoNotOptimize(buffer.get());
        }
        close(fd);
        if (total != size) state.SkipWithError("short read");
    }
}

void Preview(benchmark::State& state, const std::string& path)
{
    ui::QtPictureDecoder decoder;
    const auto preview = MakePreview(decoder);
    for (auto _ : state) {
        preview->Picture().LoadFromFile(path);
        benchmark::DoNotOptimize(preview->Picture().Graphic());
    }
}

void BM_Preview6000x4000(benchmark::State& state) { Preview(state, TheFiles().Large()); }
void BM_PreviewRunLengthBomb(benchmark::State& state) { Preview(state, TheFiles().Bomb()); }

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Preview6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreviewRunLengthBomb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);

long StatusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stol(line.substr(length + 1));
    return -1;
}

// In a fresh process: loads `path` into the preview once and prints the
// peak resident size before and after, in KiB.
int MeasureOneLoad(const std::string& path)
{
    ui::QtPictureDecoder decoder;
    const auto preview = MakePreview(decoder);
    const long before = StatusKib("VmHWM");
    preview->Picture().LoadFromFile(path);
    std::printf("%ld %ld\n", before, StatusKib("VmHWM"));
    return preview->Picture().Empty() ? 1 : 0;
}

struct Peak {
    long before = -1;
    long after = -1;
};

Peak PeakOfOneLoad(const char* self, const std::string& path)
{
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, "--measure-one-load", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char text[128] = {};
    const ssize_t got = read(out[0], text, sizeof text - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Peak peak;
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || std::sscanf(text, "%ld %ld", &peak.before, &peak.after) != 2)
        return {};
    return peak;
}

void ReportMemory(const char* self)
{
    const Peak large = PeakOfOneLoad(self, TheFiles().Large());
    const Peak bomb = PeakOfOneLoad(self, TheFiles().Bomb());
    if (large.after < 0 || bomb.after < 0) {
        std::printf("peak memory: the measuring process failed\n");
        return;
    }
    std::printf("peak resident memory (VmHWM) of a process previewing once:\n");
    std::printf("  %d x %d 24-bit (%.1f MB file): %.1f MB before, %.1f MB after: +%.1f MB (goal: at most 8 MB)\n",
                BitmapWidth, BitmapHeight, static_cast<double>(std::filesystem::file_size(TheFiles().Large())) / 1048576.0,
                static_cast<double>(large.before) / 1024.0, static_cast<double>(large.after) / 1024.0,
                static_cast<double>(large.after - large.before) / 1024.0);
    std::printf("  10000 x 10000 run lengths (%ju bytes): %.1f MB for the whole process (goal: at most 64 MB)\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(TheFiles().Bomb())), static_cast<double>(bomb.after) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--measure-one-load") return MeasureOneLoad(argv[2]);

    TheFiles();
    ReportMemory(argv[0]);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ms = reporter.milliseconds;
    if (ms.count("BM_SequentialRead") && ms.count("BM_Preview6000x4000"))
        std::printf("6000 x 4000 preview / one sequential read of the file (medians, %.1f ms / %.1f ms): %.2f "
                    "(goal: at most 1.50)\n",
                    ms.at("BM_Preview6000x4000"), ms.at("BM_SequentialRead"),
                    ms.at("BM_Preview6000x4000") / ms.at("BM_SequentialRead"));
    if (ms.count("BM_PreviewRunLengthBomb"))
        std::printf("10000 x 10000 run-length preview: %.1f ms (goal: at most 300 ms)\n", ms.at("BM_PreviewRunLengthBomb"));
    benchmark::Shutdown();
    return 0;
}
