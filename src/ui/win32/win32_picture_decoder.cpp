/*
 * Copies decoded pixels into a GDI bitmap that a Win32Picture then owns and deletes, and finds
 * that bitmap again behind the general picture type.
 */
#include "ui/win32/win32_picture_decoder.h"

#include <algorithm>
#include <new>

namespace wallturn::ui {

Win32Picture::~Win32Picture()
{
    if (bitmap_) DeleteObject(bitmap_);
}

std::unique_ptr<controls::ToolkitPicture> Win32PictureDecoder::FromPixels(picture::Pixels pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height; // top row first, as the reader writes
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // GDI owns this memory and frees it with the section. Rows of 32-bit pixels have no padding,
    // so one copy fills them all.
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        if (section) DeleteObject(section);
        throw std::bad_alloc();
    }
    // A 32-bit DIB keeps its pixels as the reader's 0xAARRGGBB words.
    std::copy(pixels.argb.begin(), pixels.argb.end(), static_cast<std::uint32_t*>(bits));
    GdiFlush();
    return std::make_unique<Win32Picture>(section, pixels.width, pixels.height);
}

HBITMAP Win32BitmapOf(const controls::ToolkitPicture* picture)
{
    // The cast gives null for a null pointer as well as for another picture type; the handle stays
    // the picture's.
    const auto* own = dynamic_cast<const Win32Picture*>(picture);
    return own ? own->Bitmap() : nullptr;
}

} // namespace wallturn::ui
