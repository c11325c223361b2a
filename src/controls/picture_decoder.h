#pragma once
// The toolkit's part of a picture: turning the rows the picture reader wrote
// into an image it can draw. Reading and judging the file is the reader's
// alone (picture/picture.h), so every toolkit shows the same pixels.
#include <memory>

#include "picture/picture.h"

namespace wallturn::controls {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// A picture held for the toolkit that made it.
class ToolkitPicture {
public:
    virtual ~ToolkitPicture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // The toolkit's image of `pixels` (never empty), at their size. A lack of
    // memory may come as std::bad_alloc.
    virtual std::unique_ptr<ToolkitPicture> FromPixels(picture::Pixels pixels) = 0;
};

} // namespace wallturn::controls
