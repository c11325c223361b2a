#pragma once
// The toolkit's part of a picture: turning a bitmap file into something it
// can draw. The control layer opens and checks the file and keeps the
// result; it never looks inside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace wallturn::controls {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// A decoded picture, held for the toolkit that made it.
class ToolkitPicture {
public:
    virtual ~ToolkitPicture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// An opened bitmap file. The decoder reads it where it needs, never beyond
// the size measured when it was opened, so the whole file is never copied
// into memory at once.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies the bytes from `offset` on into `into` and returns how many it
    // copied: fewer at the end of the file or when reading fails.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) = 0;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // Decodes the bitmap file `file`. With a `target` the result is scaled to
    // exactly that size, proportions not kept, and the full-size picture is
    // not kept; without one it keeps its own size. Returns null when the file
    // cannot be decoded; a lack of memory may come as std::bad_alloc.
    virtual std::unique_ptr<ToolkitPicture> DecodeBitmap(PictureSource& file, std::optional<PictureSize> target) = 0;
};

} // namespace wallturn::controls
