// The preview's read (267 x 200) of a 6000 x 4000 JPEG, PNG and WebP, each
// beside its floor: the least the library itself does for the same result.
//   JPEG (baseline and progressive, q90 4:4:4): libjpeg-turbo's own decode
//     at 1/8, rows into one buffer;
//   PNG: libspng's bare decode of every row;
//   WebP (lossy, lossless): the file read into memory and libwebp's decode
//     scaled to the preview's size.
// Memory is the growth of the peak resident size (VmHWM) of a fresh process
// of this program that reads one picture once, so that nothing the
// benchmark holds counts.
//   goals: each at most 1.2 times its floor; at most 8 MB peak growth but
//          for the progressive JPEG and the lossless WebP, which stay within
//          the reader's budget (MaxDecoderBytes).
// The pictures are written once into bench-pictures/ beside this program.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <spng.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "picture/limits.h"
#include "picture/picture.h"

namespace {

namespace fs = std::filesystem;
using namespace wallturn;

// 6000 x 4000 is 3:2 and 267 x 200 close to 4:3, so the preview stretches the picture a little and
// does not keep its shape.
constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr picture::Size PreviewSize{267, 200};

// The link gives the program's own path, so the pictures are found whatever the working directory,
// and a child process resolves the same folder.
fs::path Folder() { return fs::read_symlink("/proc/self/exe").parent_path() / "bench-pictures"; }

// A photo's worth of detail: smooth light with fine grain.
std::vector<unsigned char> PhotoRgb()
{
    // The cast comes first so that the product is computed in size_t: 6000 * 4000 * 3 = 72,000,000
    // bytes.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(Width) * Height * 3);
    // The fixed seed gives the same grain, and so the same picture, each time the files are made.
    std::mt19937 grain(7);
    std::size_t at = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const double u = static_cast<double>(x) / Width;
            const double v = static_cast<double>(y) / Height;
            // The remainder 0 to 8 becomes -4 to 4. It is cast to int before the subtraction, as
            // an unsigned value would wrap below zero. One draw serves all three channels of a
            // pixel, so the grain changes lightness rather than colour.
            const int noise = static_cast<int>(grain() % 9) - 4;
            // The first channel runs from 30 to 210, the second from 30 to 190 and the third from
            // 30 to 170. With the grain added they still fit a byte, so the clamp acts only if
            // these constants are changed.
            const double shade[3] = {120 + 90 * std::sin(6 * u + 2 * v), 110 + 80 * std::cos(5 * v - 3 * u),
                                     100 + 70 * std::sin(9 * u * v + 1)};
            for (double s : shade) rgb[at++] = static_cast<unsigned char>(std::clamp(static_cast<int>(s) + noise, 0, 255));
        }
    }
    return rgb;
}

void WriteFile(const fs::path& path, const void* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteJpeg(const fs::path& path, const std::vector<unsigned char>& rgb, bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null pointer and a zero size make libjpeg allocate the buffer itself and enlarge it as
    // needed. The caller owns the result and releases it with free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before. They also overwrite
    // quality, sampling and scan script, so those are set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    // The defaults halve the colour channels both ways. A factor of 1 for every component keeps
    // them at full resolution, which is 4:4:4.
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library takes rows as non-const but only reads them when compressing. It advances
        // next_scanline itself: at scanline 2 the row starts at byte 2 * 6000 * 3 = 36,000.
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + static_cast<std::size_t>(info.next_scanline) * Width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final pointer and length in out and size, so
    // neither may be used before this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    WriteFile(path, out, size);
    std::free(out);
}

void WritePng(const fs::path& path, const std::vector<unsigned char>& rgb)
{
    spng_ctx* png = spng_ctx_new(SPNG_CTX_ENCODER);
    // The option has to be set before encoding starts; without it there is no internal buffer for
    // spng_get_png_buffer to hand over.
    spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = Width;
    header.height = Height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(png, &header);
    // SPNG_FMT_PNG says that the pixels already have the header's layout, so the length must be
    // exactly width * height * 3. The finalize flag writes the closing chunk.
    spng_encode_image(png, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    int error = 0;
    // Ownership of the buffer passes to the caller, so it is freed apart from the context.
    void* out = spng_get_png_buffer(png, &size, &error);
    WriteFile(path, out, size);
    std::free(out);
    spng_ctx_free(png);
}

void WriteWebP(const fs::path& path, const std::vector<unsigned char>& rgb, bool lossless)
{
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = lossless ? 1 : 0;
    config.quality = lossless ? 0 : 90; // lossless: the quickest effort
    config.method = lossless ? 0 : 4;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = Width;
    picture.height = Height;
    // This must be chosen before the import, which converts the pixels to ARGB or to YUV
    // accordingly: the lossless coder works from the first, the lossy one from the second.
    picture.use_argb = lossless ? 1 : 0;
    WebPPictureImportRGB(&picture, rgb.data(), Width * 3);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    // The encoder hands its output piece by piece to this callback, which finds the memory writer
    // through custom_ptr. The bytes belong to the writer, so the file is written before the writer
    // is cleared.
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    WebPEncode(&config, &picture);
    WriteFile(path, writer.mem, writer.size);
    WebPMemoryWriterClear(&writer);
    WebPPictureFree(&picture);
}

std::string File(const char* name) { return (Folder() / name).string(); }

void MakePictures()
{
    // The marker is written last, so a run stopped halfway makes all the pictures again. While it
    // exists nothing is rewritten: after a change to the size, the shading or an encoder setting,
    // delete the folder.
    if (fs::exists(Folder() / "done")) return;
    fs::create_directories(Folder());
    const std::vector<unsigned char> rgb = PhotoRgb();
    WriteJpeg(Folder() / "photo.jpg", rgb, false);
    WriteJpeg(Folder() / "progressive.jpg", rgb, true);
    WritePng(Folder() / "photo.png", rgb);
    WriteWebP(Folder() / "photo.webp", rgb, false);
    WriteWebP(Folder() / "lossless.webp", rgb, true);
    std::ofstream(Folder() / "done") << "\n";
}

std::vector<std::uint8_t> Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the floors -------------------------------------------------------------

struct JpegFailure {
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};

void JpegFloor(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    // The error handler has to be in place before the decompressor is created, as creation itself
    // can report an error.
    info.err = jpeg_std_error(&failure.errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    // Reading the header resets the scale, and starting the decode fixes the output size, so the
    // scale is set between the two. At 1/8 the output is 750 x 500, still larger than the preview.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // output_width is known only once decoding has started: 750 pixels * 3 bytes = 2,250 bytes,
    // reused for every row.
    std::vector<unsigned char> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        benchmark::DoNotOptimize(row.data());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(in);
}

void PngFloor(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    spng_ctx* png = spng_ctx_new(0);
    spng_set_png_file(png, in);
    spng_ihdr header{};
    spng_get_ihdr(png, &header);
    // PNG has no reduced decode, so each row comes at full width: 6000 * 4 = 24,000 bytes as RGBA.
    std::vector<unsigned char> row(static_cast<std::size_t>(header.width) * 4);
    // With the progressive flag and no buffer this call only prepares the decode; the rows come
    // from the loop. spng reports the last row with an end code instead of 0, so the loop ends
    // once that row is decoded.
    spng_decode_image(png, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_PROGRESSIVE);
    while (spng_decode_row(png, row.data(), row.size()) == 0) benchmark::DoNotOptimize(row.data());
    spng_ctx_free(png);
    std::fclose(in);
}

void WebPFloor(const std::string& path)
{
    const std::vector<std::uint8_t> data = Slurp(path);
    WebPDecoderConfig config;
    WebPInitDecoderConfig(&config);
    // libwebp scales while it decodes, so no full-size output is made. It allocates the output
    // buffer itself, hence the release at the end.
    config.options.use_scaling = 1;
    config.options.scaled_width = PreviewSize.width;
    config.options.scaled_height = PreviewSize.height;
    config.output.colorspace = MODE_BGRA;
    WebPDecode(data.data(), data.size(), &config);
    benchmark::DoNotOptimize(config.output.u.RGBA.rgba);
    WebPFreeDecBuffer(&config.output);
}

// ---- the reader -------------------------------------------------------------

void Preview(const std::string& path)
{
    // The callback ignores the source's size and asks for the whole picture at the preview's size.
    const picture::Reading reading = picture::Read(
        path, "/", [](picture::Size) { return std::optional(picture::WholeAt(PreviewSize)); }, picture::AllKinds);
    // A refused picture would otherwise be timed as a very quick read. In a measuring child the
    // abort leaves no number printed, which PeakGrowthKib turns into -1.
    if (reading.verdict != picture::Verdict::Picture) std::abort();
    benchmark::DoNotOptimize(reading.pixels.argb.data());
}

void Run(benchmark::State& state, void (*read)(const std::string&), const char* name)
{
    // This stands outside the timed loop, and returns at the marker when main has already made the
    // files.
    MakePictures();
    const std::string path = File(name);
    for (auto _ : state) read(path);
}

// The label becomes part of both function names, and Ratios::Finalize builds the same names from
// text to find the medians, so prefixes and labels must agree in both places. Only aggregates of
// the five repetitions are reported.
#define WALLTURN_PAIR(label, floor, file)                                                                      \
    void BM_Floor_##label(benchmark::State& state) { Run(state, floor, file); }                                \
    void BM_Preview_##label(benchmark::State& state) { Run(state, Preview, file); }                            \
    BENCHMARK(BM_Floor_##label)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true); \
    BENCHMARK(BM_Preview_##label)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

WALLTURN_PAIR(Jpeg, JpegFloor, "photo.jpg")
WALLTURN_PAIR(ProgressiveJpeg, JpegFloor, "progressive.jpg")
WALLTURN_PAIR(Png, PngFloor, "photo.png")
WALLTURN_PAIR(WebP, WebPFloor, "photo.webp")
WALLTURN_PAIR(LosslessWebP, WebPFloor, "lossless.webp")

long PeakKib()
{
    // The line reads like "VmHWM:    5120 kB". The tag is six characters long, and stol skips the
    // blanks and stops at the unit, giving 5120.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The floors and the reader by name, for a fresh process of this program.
using Load = void (*)(const std::string&);
// The keys are the LOAD argument of `--peak` and also the floor names in Ratios::Finalize, so a
// renamed key has to change there too.
const std::map<std::string, Load>& Loads()
{
    static const std::map<std::string, Load> loads = {
        {"jpeg", JpegFloor}, {"png", PngFloor}, {"webp", WebPFloor}, {"reader", Preview}};
    return loads;
}

// A fresh process of this program (`--peak LOAD FILE`) reads one picture
// once and prints the growth of its peak resident size in KiB.
long PeakGrowthKib(const char* load, const std::string& path)
{
    // popen runs the command through a shell; the quotes keep a path with spaces in one piece.
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --peak " + load + " '" + path + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    long growth = -1;
    // A child that ends without printing a number leaves nothing to scan, and the growth stays -1.
    if (std::fscanf(child, "%ld", &growth) != 1) growth = -1;
    pclose(child);
    return growth;
}

// The medians of each pair, their ratio, and each one's memory.
class Ratios : public benchmark::ConsoleReporter {
public:
    // Each benchmark arrives as several aggregates, of which only the median is kept, in the
    // milliseconds its registration asks for.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    // The library calls this after the last benchmark, so the measuring children never compete
    // with a timed run. A median missing because of a filter reads as 0, while the memory is still
    // measured.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        struct Case {
            const char* label;
            const char* file;
            const char* floor;
            bool bounded; // held within the budget rather than 8 MB
        };
        const Case cases[] = {{"Jpeg", "photo.jpg", "jpeg", false},
                              {"ProgressiveJpeg", "progressive.jpg", "jpeg", true},
                              {"Png", "photo.png", "png", false},
                              {"WebP", "photo.webp", "webp", false},
                              {"LosslessWebP", "lossless.webp", "webp", true}};
        std::printf("\n%-16s %9s %9s %7s %12s %12s %s\n", "picture", "floor ms", "ours ms", "ratio", "floor peak", "our peak",
                    "goal");
        for (const Case& c : cases) {
            const double floor = medians_[std::string("BM_Floor_") + c.label];
            const double ours = medians_[std::string("BM_Preview_") + c.label];
            const long floorPeak = PeakGrowthKib(c.floor, File(c.file));
            const long ourPeak = PeakGrowthKib("reader", File(c.file));
            // The peaks are in KiB and the budget in bytes, hence the division by 1024 and the
            // shift by 20. The temporary string behind c_str() lives until the printf call is
            // complete.
            std::printf("%-16s %9.1f %9.1f %7.2f %9.1f MB %9.1f MB  ratio <= 1.20, peak <= %s\n", c.label, floor, ours,
                        ours / floor, static_cast<double>(floorPeak) / 1024.0, static_cast<double>(ourPeak) / 1024.0,
                        c.bounded ? (std::to_string(picture::MaxDecoderBytes >> 20) + " MB (budget)").c_str() : "8 MB");
        }
    }

private:
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv)
{
    // The child's branch comes before any benchmark setup or picture making: the 72 MB pixel
    // buffer would raise the peak beforehand and hide the growth of the read.
    if (argc == 4 && std::string(argv[1]) == "--peak") {
        const auto load = Loads().find(argv[2]);
        if (load == Loads().end()) return 2;
        // The peak mark never falls, so the difference is what the load added above start-up:
        // 9,000 before and 15,000 after prints 6000.
        const long before = PeakKib();
        load->second(argv[3]);
        std::printf("%ld\n", PeakKib() - before);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Made here even if a filter skips every benchmark of a picture, as the memory table reads all
    // five files.
    MakePictures();
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
