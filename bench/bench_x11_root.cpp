// Making a 1920 x 1080 bitmap the X11 root window's wallpaper, as a user
// compares the programs: whole processes on the same file and the same
// private Xvfb server, in one run. The program's desktop call
// (x11_root_apply) beside feh --bg-tile and feh --bg-center, and beside the
// floor (x11_root_floor: the least a process does for the same result).
//
// A change counts when it has reached the root, as this benchmark sees it
// from outside over a connection of its own: the root's _XROOTPMAP_ID names
// a new pixmap and the root's pixels show the picture. Each change is timed
// from the start of the process until both that is seen and the process has
// ended, the same way for every program. Two pictures take turns, so that
// every change replaces one wallpaper by another (and frees the one before,
// as it does for a user); the picture is the screen's size, so tiled and
// centred show the same. The peak resident size of each process is printed
// after the table.
//   goal: the program's call no slower than feh, tiled and centred.
//
// Then a 6000 x 4000 photo-sized bitmap filling the screen: the program's
// call (read through the reader, area-averaged to 1920 x 1280 and cut to the
// screen) beside feh --bg-fill, and beside one sequential read of the file by
// a process of its own (dd, the floor: no fill can read less). Two such files
// take turns as above; the screen must show each one's colours at two points
// well inside. The program's peak memory growth is its peak resident size
// filling from the large file less its peak centring a 1 x 1 picture.
//   goal: growth at most the screen's pixmap (1920 x 1080 x 4 bytes) + 8 MB.
#include <benchmark/benchmark.h>

// Qt's headers before Xlib's, whose macros (Status, None) they would trip over.
#include "platform/posix/desktop_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "median_reporter.h"

namespace {

using namespace wallturn;

constexpr double kDeadlineMs = 10000;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The three 8 x 8 blocks of a picture that are looked for on the screen: the
// top left, the middle and the bottom right. Only they are kept, so that
// this process stays small (see Spawn).
struct Block {
    int left = 0;
    int top = 0;
    std::array<QRgb, 64> pixels{};
};

struct Picture {
    std::string path;
    std::vector<Block> blocks;
    int tolerance = 0; // per channel: a scaled picture is compared in its colours, not exactly
};

Picture MakePicture(const std::string& path, const QImage& image)
{
    test::SaveBitmap(image, path);
    Picture picture{path, std::vector<Block>(3), 0};
    const std::array<std::pair<int, int>, 3> corners{
        std::pair{0, 0}, std::pair{image.width() / 2, image.height() / 2},
        std::pair{image.width() - 8, image.height() - 8}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        Block& block = picture.blocks[i];
        block.left = corners[i].first;
        block.top = corners[i].second;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                block.pixels[static_cast<std::size_t>(y * 8 + x)] = image.pixel(block.left + x, block.top + y);
    }
    return picture;
}

// A 6000 x 4000 bitmap of 24 bits a pixel, its left half `left` and its
// right half `right`, written row by row (this process stays small), and
// the screen's colours once it fills a 1920 x 1080 screen, looked for at two
// points far from the seam between the halves.
Picture MakeLargePicture(const std::string& path, QRgb left, QRgb right)
{
    constexpr int width = 6000;
    constexpr int height = 4000;
    constexpr std::uint32_t rowBytes = width * 3;
    constexpr std::uint32_t pixelsAt = 54;
    std::string header(pixelsAt, '\0');
    const auto put = [&header](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, pixelsAt + rowBytes * height, 4);
    put(10, pixelsAt, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::string row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
        const QRgb colour = x < width / 2 ? left : right;
        row[static_cast<std::size_t>(x) * 3] = static_cast<char>(qBlue(colour));
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(qGreen(colour));
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(qRed(colour));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    std::fwrite(header.data(), 1, header.size(), file);
    for (int y = 0; y < height; ++y) std::fwrite(row.data(), 1, row.size(), file);
    std::fclose(file);
    Picture picture{path, {}, 8};
    for (const auto& [at, colour] : {std::pair{480, left}, std::pair{1440, right}}) {
        Block block{at, 536, {}};
        block.pixels.fill(colour);
        picture.blocks.push_back(block);
    }
    return picture;
}

struct Setup {
    test::TempDir temp;
    test::ScopedEnvironment environment;
    std::unique_ptr<test::XvfbServer> server;
    std::array<Picture, 2> pictures;
    std::array<Picture, 2> largePictures;
    Picture onePixel;
    std::string dd;
    std::size_t changes = 0; // which picture comes next
    std::string feh;
    std::string apply;
    std::string floor;
    std::string settings;
    Display* watcher = nullptr;
    Atom rootPixmap = None;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

std::map<std::string, long> peakKib;

Pixmap RootPixmap(const Setup& setup)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(setup.watcher, DefaultRootWindow(setup.watcher), setup.rootPixmap, 0, 1, False, XA_PIXMAP,
                           &type, &format, &count, &remaining, &data) == Success &&
        type == XA_PIXMAP && format == 32 && count == 1 && data != nullptr)
        pixmap = *reinterpret_cast<Pixmap*>(data);
    if (data != nullptr) XFree(data);
    return pixmap;
}

int Channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && ((mask >> shift) & 1UL) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return top == 0 ? 0 : static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

// Whether the screen shows the picture's three blocks where they belong.
bool RootShows(const Setup& setup, const Picture& picture)
{
    Display* display = setup.watcher;
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    for (const Block& block : picture.blocks) {
        XImage* shown = XGetImage(display, DefaultRootWindow(display), block.left, block.top, 8, 8, AllPlanes, ZPixmap);
        if (shown == nullptr) return false;
        bool same = true;
        for (int y = 0; y < 8 && same; ++y)
            for (int x = 0; x < 8 && same; ++x) {
                const unsigned long pixel = XGetPixel(shown, x, y);
                const QRgb wanted = block.pixels[static_cast<std::size_t>(y * 8 + x)];
                same = std::abs(Channel(pixel, visual->red_mask) - qRed(wanted)) <= picture.tolerance &&
                       std::abs(Channel(pixel, visual->green_mask) - qGreen(wanted)) <= picture.tolerance &&
                       std::abs(Channel(pixel, visual->blue_mask) - qBlue(wanted)) <= picture.tolerance;
            }
        XDestroyImage(shown);
        if (!same) return false;
    }
    return true;
}

// Starts `argv` in a child of this process. A process's peak resident size,
// as the kernel reports it at its end, starts from the size of the process
// that turned into it: a child made with vfork or posix_spawn would report
// at least this whole benchmark. So a plain fork of this small process, and
// the size of a child that does nothing is printed beside the others.
pid_t Spawn(std::vector<char*>& argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The peak resident size a child that does nothing reports: the least any
// child can report here.
long NothingDoneKib()
{
    std::string program = "/bin/true";
    std::vector<char*> argv{program.data(), nullptr};
    const pid_t pid = Spawn(argv);
    rusage usage{};
    if (pid < 0 || wait4(pid, nullptr, 0, &usage) != pid) return -1;
    return usage.ru_maxrss;
}

// Runs `command` for one change to `picture`; the milliseconds from its
// start until it has ended and the root shows the change, or why not. A
// `readOnly` command only reads the file: it is timed until it ends.
std::optional<double> TimeChange(const std::string& label, std::vector<std::string> command,
                                 const Picture& picture, std::string& failure, bool readOnly = false)
{
    Setup& setup = TheSetup();
    const Pixmap before = RootPixmap(setup);
    XSync(setup.watcher, True); // the events so far are not of this change

    command.push_back(readOnly ? "if=" + picture.path : picture.path);
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    const double start = NowMs();
    const pid_t pid = Spawn(argv);
    if (pid < 0) {
        failure = "cannot start " + command[0];
        return std::nullopt;
    }
    const int ended = pidfd_open(pid, 0);
    std::optional<double> endedAt, shownAt;
    if (readOnly) shownAt = start;
    bool published = false;
    while (!endedAt || !shownAt) {
        if (published && !shownAt && RootShows(setup, picture)) shownAt = NowMs();
        if (endedAt && shownAt) break;
        if (NowMs() - start > kDeadlineMs) {
            failure = label + (endedAt ? " ended, and 10 s after its start the change had not reached the root"
                                       : " ran for 10 s without the change reaching the root");
            if (!endedAt) kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(ended);
            return std::nullopt;
        }
        std::array<pollfd, 2> watched{pollfd{ended, POLLIN, 0}, pollfd{ConnectionNumber(setup.watcher), POLLIN, 0}};
        // Once published, the pixels are looked at again every millisecond.
        poll(watched.data(), endedAt ? 1 : 2, published ? 1 : 50);
        if (!endedAt && (watched[0].revents & POLLIN) != 0) {
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            endedAt = NowMs();
            peakKib[label] = std::max(peakKib[label], usage.ru_maxrss);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                failure = label + " failed";
                close(ended);
                return std::nullopt;
            }
        }
        while (XPending(setup.watcher) > 0) {
            XEvent event;
            XNextEvent(setup.watcher, &event);
            if (event.type == PropertyNotify && event.xproperty.atom == setup.rootPixmap)
                published = published || RootPixmap(setup) != before;
        }
    }
    close(ended);
    return std::max(*endedAt, *shownAt) - start;
}

enum class Pictures { ScreenSized, Large, OnePixel };

void TimeChanges(benchmark::State& state, const std::string& label, const std::vector<std::string>& command,
                 Pictures which = Pictures::ScreenSized, bool readOnly = false)
{
    Setup& setup = TheSetup();
    for (auto _ : state) {
        const std::size_t turn = setup.changes++;
        const Picture& picture = which == Pictures::OnePixel ? setup.onePixel
            : which == Pictures::Large                       ? setup.largePictures[turn % setup.largePictures.size()]
                                                             : setup.pictures[turn % setup.pictures.size()];
        static std::string failure;
        const std::optional<double> ms = TimeChange(label, command, picture, failure, readOnly);
        if (!ms) {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.SetIterationTime(*ms / 1e3);
    }
}

void ThroughTheProgram(benchmark::State& state, const char* label, const char* placement,
                       Pictures which = Pictures::ScreenSized)
{
    const Setup& setup = TheSetup();
    TimeChanges(state, label, {setup.apply, setup.settings, placement}, which);
}

void ThroughFeh(benchmark::State& state, const char* label, const char* mode, Pictures which = Pictures::ScreenSized)
{
    const Setup& setup = TheSetup();
    if (setup.feh.empty()) {
        state.SkipWithError("feh is not installed");
        return;
    }
    TimeChanges(state, label, {setup.feh, "--no-fehbg", mode}, which);
}

void BM_Floor(benchmark::State& state) { TimeChanges(state, "BM_Floor", {TheSetup().floor}); }
void BM_ProgramTiled(benchmark::State& state) { ThroughTheProgram(state, "BM_ProgramTiled", "1"); }
void BM_FehBgTile(benchmark::State& state) { ThroughFeh(state, "BM_FehBgTile", "--bg-tile"); }
void BM_ProgramCentred(benchmark::State& state) { ThroughTheProgram(state, "BM_ProgramCentred", "0"); }
void BM_FehBgCenter(benchmark::State& state) { ThroughFeh(state, "BM_FehBgCenter", "--bg-center"); }
void BM_ReadLargeFile(benchmark::State& state)
{
    TimeChanges(state, "BM_ReadLargeFile", {TheSetup().dd, "bs=1M", "status=none", "of=/dev/null"}, Pictures::Large, true);
}
void BM_ProgramFillLarge(benchmark::State& state) { ThroughTheProgram(state, "BM_ProgramFillLarge", "fill", Pictures::Large); }
void BM_FehBgFillLarge(benchmark::State& state) { ThroughFeh(state, "BM_FehBgFillLarge", "--bg-fill", Pictures::Large); }
void BM_ProgramCentredOnePixel(benchmark::State& state)
{
    ThroughTheProgram(state, "BM_ProgramCentredOnePixel", "0", Pictures::OnePixel);
}

#define WALLTURN_ROOT_BENCHMARK(function)                                                                          \
    BENCHMARK(function)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0)->Repetitions(5)               \
        ->ReportAggregatesOnly(true)
WALLTURN_ROOT_BENCHMARK(BM_Floor);
WALLTURN_ROOT_BENCHMARK(BM_ProgramTiled);
WALLTURN_ROOT_BENCHMARK(BM_FehBgTile);
WALLTURN_ROOT_BENCHMARK(BM_ProgramCentred);
WALLTURN_ROOT_BENCHMARK(BM_FehBgCenter);
WALLTURN_ROOT_BENCHMARK(BM_ReadLargeFile);
WALLTURN_ROOT_BENCHMARK(BM_ProgramFillLarge);
WALLTURN_ROOT_BENCHMARK(BM_FehBgFillLarge);
WALLTURN_ROOT_BENCHMARK(BM_ProgramCentredOnePixel);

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
    setup.watcher = XOpenDisplay(setup.server->Display().c_str());
    if (setup.watcher == nullptr) {
        std::cerr << "cannot watch the root window of " << setup.server->Display() << "\n";
        return 1;
    }
    setup.rootPixmap = XInternAtom(setup.watcher, "_XROOTPMAP_ID", False);
    XSelectInput(setup.watcher, DefaultRootWindow(setup.watcher), PropertyChangeMask);
    {
        const QImage pattern = test::PatternImage(1920, 1080);
        setup.pictures = {MakePicture((setup.temp.Path() / "wallpaper 1920x1080.bmp").string(), pattern),
                          MakePicture((setup.temp.Path() / "wallpaper 1920x1080 mirrored.bmp").string(),
                                      pattern.mirrored(true, true))};
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(qRgb(200, 10, 10));
        const std::string onePixel = (setup.temp.Path() / "one pixel.bmp").string();
        test::SaveBitmap(dot, onePixel);
        // Centred on the black screen: at (959, 539), in the middle of the
        // block looked at.
        Block middle{956, 536, {}};
        middle.pixels.fill(qRgb(0, 0, 0));
        middle.pixels[3 * 8 + 3] = qRgb(200, 10, 10);
        setup.onePixel = Picture{onePixel, {middle}, 0};
        setup.largePictures = {
            MakeLargePicture((setup.temp.Path() / "photo 6000x4000.bmp").string(), qRgb(220, 60, 30), qRgb(20, 90, 200)),
            MakeLargePicture((setup.temp.Path() / "photo 6000x4000 mirrored.bmp").string(), qRgb(20, 90, 200),
                             qRgb(220, 60, 30))};
    }
    setup.dd = test::FindProgram("dd");
    setup.feh = test::FindProgram("feh");
    setup.apply = WALLTURN_X11_ROOT_APPLY;
    setup.floor = WALLTURN_X11_ROOT_FLOOR;
    setup.settings = (setup.temp.Path() / "settings").string();
    std::cout << "Xvfb " << setup.server->Display() << " 1920x1080x24, pictures " << setup.pictures[0].path
              << " and its mirror image; each change timed until the root shows it and the process has ended\n";

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ms = reporter.milliseconds;
    for (const auto& [ours, feh, what] : {std::tuple{"BM_ProgramTiled", "BM_FehBgTile", "tiled"},
                                          std::tuple{"BM_ProgramCentred", "BM_FehBgCenter", "centred"}}) {
        if (ms.count(ours) && ms.count(feh))
            std::printf("%s: program / feh (medians, whole processes): %.2f (goal: at most 1.00)\n", what,
                        ms.at(ours) / ms.at(feh));
        if (ms.count(ours) && ms.count("BM_Floor") && ms.count(feh))
            std::printf("%s: program / floor %.2f, feh / floor %.2f\n", what, ms.at(ours) / ms.at("BM_Floor"),
                        ms.at(feh) / ms.at("BM_Floor"));
    }
    if (ms.count("BM_ProgramFillLarge") && ms.count("BM_ReadLargeFile"))
        std::printf("fill from 6000 x 4000: program / one sequential read of the file %.2f\n",
                    ms.at("BM_ProgramFillLarge") / ms.at("BM_ReadLargeFile"));
    if (ms.count("BM_ProgramFillLarge") && ms.count("BM_FehBgFillLarge"))
        std::printf("fill from 6000 x 4000: program / feh --bg-fill %.2f, feh / one read %.2f\n",
                    ms.at("BM_ProgramFillLarge") / ms.at("BM_FehBgFillLarge"),
                    ms.count("BM_ReadLargeFile") ? ms.at("BM_FehBgFillLarge") / ms.at("BM_ReadLargeFile") : 0.0);
    if (peakKib.count("BM_ProgramFillLarge") && peakKib.count("BM_ProgramCentredOnePixel"))
        std::printf("fill from 6000 x 4000: the program's peak memory growth %.1f MB (goal: at most %.1f MB, the "
                    "screen's pixmap + 8 MB)\n",
                    static_cast<double>(peakKib.at("BM_ProgramFillLarge") - peakKib.at("BM_ProgramCentredOnePixel")) / 1024.0,
                    1920.0 * 1080.0 * 4.0 / (1024.0 * 1024.0) + 8.0);
    for (const auto& [label, kib] : peakKib)
        std::printf("peak resident size, %s: %.1f MB\n", label.c_str(), static_cast<double>(kib) / 1024.0);
    std::printf("peak resident size, a child that does nothing (the least one can show here): %.1f MB\n",
                static_cast<double>(NothingDoneKib()) / 1024.0);
    benchmark::Shutdown();
    XCloseDisplay(setup.watcher);
    // The setup (and the server) goes before the function-local statics of
    // the libraries it uses.
    setup.server.reset();
    return 0;
}
