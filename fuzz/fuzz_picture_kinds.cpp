// The JPEG, PNG or WebP decoder (the one WALLTURN_FUZZ_KIND names, the only
// kind shown, so that every input reaches it or is refused at once) over any
// bytes, as the preview, the desktop check and the root window read them:
// at the preview's size, at the file's own size (the part of it a screen
// shows), and read through without pixels. Built once per kind.
//
// Checks, for every input:
// - the verdict does not depend on what is asked (what previews is what
//   applies), and is one the reader gives for a file's content;
// - a picture's pixels are exactly the size asked, opaque unless it has
//   alpha, and its own size within the limits.
// The libraries' own crashes, hangs, leaks and memory beyond the fuzzer's
// limit count as much as the reader's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_input.h"
#include "picture/limits.h"
#include "picture/picture.h"

namespace {

using namespace wallturn::picture;
using wallturn::fuzz::InputFile;
using wallturn::fuzz::Require;
using wallturn::fuzz::ScreenPart;

constexpr Kinds Shown = Kind::WALLTURN_FUZZ_KIND;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputFile file(data, size);
    const Reading through = Read(file, nullptr, Shown);
    Require(through.verdict == Verdict::Picture || through.verdict == Verdict::NotAPicture
            || through.verdict == Verdict::TooShort || (size == 0 && through.verdict == Verdict::Empty));
    if (through.verdict != Verdict::Picture) return 0;
    Require(through.pixels.argb.empty());
    Require(through.size.width >= 1 && through.size.width <= MaxSide);
    Require(through.size.height >= 1 && through.size.height <= MaxSide);
    Require(static_cast<std::int64_t>(through.size.width) * through.size.height <= MaxPixels);

    // A screen's part at the file's own size is as large as a fuzzed input
    // gets: 1920 x 1080 at most.
    for (const Request& request : {WholeAt({97, 61}), WholeAt({3, 200}), ScreenPart(through.size)}) {
        const Reading reading = Read(file, [&](Size own) {
            Require(own == through.size);
            return std::optional(request);
        }, Shown);
        Require(reading.verdict == Verdict::Picture);
        Require(reading.pixels.width == request.keep.width && reading.pixels.height == request.keep.height);
        Require(reading.pixels.argb.size()
                == static_cast<std::size_t>(request.keep.width) * static_cast<std::size_t>(request.keep.height));
        // A picture's alpha is never shown: every pixel comes out opaque.
        for (std::uint32_t p : reading.pixels.argb) Require(p >> 24 == 0xFF);
    }
    return 0;
}
