#pragma once
// Preview pictures decoded by GDI: the bitmap file's own headers, colour
// table and pixels handed to StretchDIBits, which draws them, scaled with
// the HALFTONE mode, into a 32-bit DIB section of the size asked.
#include <windows.h>

#include "controls/picture_decoder.h"

namespace wallturn::ui {

class Win32Picture final : public controls::ToolkitPicture {
public:
    Win32Picture(HBITMAP bitmap, int width, int height) : bitmap_(bitmap), width_(width), height_(height) {}
    ~Win32Picture() override;
    Win32Picture(const Win32Picture&) = delete;
    Win32Picture& operator=(const Win32Picture&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // A top-down 32-bit DIB section of Width() x Height().
    HBITMAP Bitmap() const { return bitmap_; }

private:
    HBITMAP bitmap_;
    int width_;
    int height_;
};

class Win32PictureDecoder final : public controls::PictureDecoder {
public:
    std::unique_ptr<controls::ToolkitPicture> DecodeBitmap(controls::PictureSource& file,
                                                           std::optional<controls::PictureSize> target) override;
};

// The bitmap behind a picture this decoder made; null for an empty picture
// or one from elsewhere.
HBITMAP Win32BitmapOf(const controls::ToolkitPicture* picture);

} // namespace wallturn::ui
