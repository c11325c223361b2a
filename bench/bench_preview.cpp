// The preview's load of a large bitmap beside a bare Qt image load of the same
// file, and the memory the preview keeps once loaded.
//   goals: preview load at most 1.2 times the bare load; at most 10 MB kept.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <QImage>

#include "controls/image.h"
#include "support/bitmap_files.h"
#include "ui/qt/qt_picture_decoder.h"

namespace {

using namespace wallturn;

constexpr int BitmapWidth = 6000;
constexpr int BitmapHeight = 4000;

// A 24-bit bitmap file of BitmapWidth x BitmapHeight, removed at exit.
class LargeBitmap {
public:
    LargeBitmap()
        : path_(std::filesystem::temp_directory_path() / ("wallturn-bench-" + std::to_string(getpid()) + ".bmp"))
    {
        const std::string bytes = test::MakeBitmap({.width = BitmapWidth, .height = BitmapHeight});
        std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~LargeBitmap() { std::filesystem::remove(path_); }
    LargeBitmap(const LargeBitmap&) = delete;
    LargeBitmap& operator=(const LargeBitmap&) = delete;
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

const std::string& BitmapPath()
{
    static const LargeBitmap bitmap;
    static const std::string path = bitmap.Path();
    return path;
}

// The preview as the options window has it: 267 x 200, stretched.
std::unique_ptr<controls::TImage> MakePreview(ui::QtPictureDecoder& decoder)
{
    auto image = std::make_unique<controls::TImage>("Image1", controls::Bounds{2, 2, 267, 200}, decoder, "/");
    image->SetStretch(true);
    image->SetCenter(true);
    return image;
}

double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_BareQImageLoad(benchmark::State& state)
{
    const QString path = QString::fromStdString(BitmapPath());
    for (auto _ : state) {
        QImage image(path, "bmp");
        if (image.isNull())
            state.SkipWithError("Qt could not load the bitmap");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareQImageLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PreviewLoad(benchmark::State& state)
{
    ui::QtPictureDecoder decoder;
    const auto preview = MakePreview(decoder);
    for (auto _ : state) {
        preview->Picture().LoadFromFile(BitmapPath());
        benchmark::DoNotOptimize(preview->Picture().Graphic());
    }
}
BENCHMARK(BM_PreviewLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps the median times so the ratio can be printed after the table; the
// median of several repetitions stands up to a busy machine.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

void ReportMemory()
{
    ui::QtPictureDecoder decoder;
    auto preview = MakePreview(decoder);
    BitmapPath();
    const double before = ResidentMegabytes();
    preview->Picture().LoadFromFile(BitmapPath());
    const double after = ResidentMegabytes();
    std::printf("resident memory: %.1f MB before the preview, %.1f MB with the %dx%d bitmap previewed (%dx%d kept): "
                "+%.1f MB (goal: at most 10 MB)\n",
                before, after, BitmapWidth, BitmapHeight, preview->Picture().Width(), preview->Picture().Height(),
                after - before);
}

} // namespace

int main(int argc, char** argv)
{
    // First, while the heap has not yet held any decoded picture.
    ReportMemory();

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.milliseconds.find("BM_BareQImageLoad");
    const auto preview = reporter.milliseconds.find("BM_PreviewLoad");
    if (bare != reporter.milliseconds.end() && preview != reporter.milliseconds.end())
        std::printf("preview load / bare Qt load (medians): %.2f (goal: at most 1.20)\n", preview->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
