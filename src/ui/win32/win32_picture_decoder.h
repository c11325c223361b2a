#pragma once
// The picture reader's pixels as a GDI bitmap: a top-down 32-bit DIB
// section holding the reader's rows as they are.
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
    std::unique_ptr<controls::ToolkitPicture> FromPixels(picture::Pixels pixels) override;
};

// The bitmap behind a picture this decoder made; null for an empty picture
// or one from elsewhere.
HBITMAP Win32BitmapOf(const controls::ToolkitPicture* picture);

} // namespace wallturn::ui
