// The picture reader over any bytes that can sit in the image directory
// under a ".bmp" name, as the preview, the desktop check and the root window
// read them: at the preview's size, at the file's own size (or the part of
// it a screen shows), and read through without pixels.
//
// Checks, for every input:
// - the verdict does not depend on what is asked (what previews is what
//   applies);
// - a picture's pixels are exactly the size asked, all opaque, and its own
//   size within the limits;
// - an input of 0 bytes is empty, one of 1 to 13 too short, nothing else.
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

void RequirePixels(const Reading& reading, Rect keep)
{
    Require(reading.pixels.width == keep.width && reading.pixels.height == keep.height);
    Require(reading.pixels.argb.size() == static_cast<std::size_t>(keep.width) * static_cast<std::size_t>(keep.height));
    for (std::uint32_t p : reading.pixels.argb) Require(p >> 24 == 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputFile file(data, size);
    const Reading through = Read(file, nullptr);
    if (size == 0) Require(through.verdict == Verdict::Empty);
    else if (size < 14) Require(through.verdict == Verdict::TooShort);
    else Require(through.verdict == Verdict::Picture || through.verdict == Verdict::NotAPicture);
    if (through.verdict != Verdict::Picture) return 0;
    Require(through.pixels.argb.empty());
    Require(through.size.width >= 1 && through.size.width <= MaxSide);
    Require(through.size.height >= 1 && through.size.height <= MaxSide);
    Require(static_cast<std::int64_t>(through.size.width) * through.size.height <= MaxPixels);

    // The preview, shrinking or enlarging, and the screen's part.
    const Request preview = WholeAt({97, 61});
    const Request screen = ScreenPart(through.size);
    for (const Request& request : {preview, screen}) {
        const Reading reading = Read(file, [&](Size own) {
            Require(own == through.size);
            return std::optional(request);
        });
        Require(reading.verdict == Verdict::Picture);
        RequirePixels(reading, request.keep);
    }
    return 0;
}
