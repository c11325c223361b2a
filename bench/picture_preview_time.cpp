// The preview's read (267 x 200) of one picture file, timed: the median of
// seven reads after one to warm the file's pages, in milliseconds. Built
// for both systems, so that bench/wine_preview.sh can set the Windows
// program under Wine beside the Linux one on the same file.
//
// Usage: picture_preview_time FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "picture/picture.h"

int main(int argc, char** argv)
{
    using namespace wallturn::picture;
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_preview_time FILE\n");
        return 2;
    }
    const auto preview = [&] {
        return Read(argv[1], "/\\:", [](Size) { return std::optional(WholeAt({267, 200})); }, AllKinds).verdict;
    };
    if (preview() != Verdict::Picture) {
        std::fprintf(stderr, "picture_preview_time: %s is not read as a picture\n", argv[1]);
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        preview();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}
