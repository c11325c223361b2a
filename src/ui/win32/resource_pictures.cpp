#include "ui/win32/resource_pictures.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

// The XPM files are C arrays; each defines one static array of lines.
#include "resources/about.xpm"
#include "resources/browse.xpm"
#include "resources/cancel.xpm"
#include "resources/cancel_disabled.xpm"
#include "resources/exit.xpm"
#include "resources/ok.xpm"
#include "resources/ok_disabled.xpm"
#include "resources/wallturn.xpm"

namespace wallturn::ui {

namespace {

template <std::size_t N>
std::span<const char* const> Lines(const char* (&xpm)[N])
{
    return {xpm, N};
}

const std::map<std::string, std::optional<XpmPicture>>& Pictures()
{
    static const std::map<std::string, std::optional<XpmPicture>> pictures{
        {"about", ReadXpm(Lines(about_xpm))},
        {"browse", ReadXpm(Lines(browse_xpm))},
        {"cancel", ReadXpm(Lines(cancel_xpm))},
        {"cancel_disabled", ReadXpm(Lines(cancel_disabled_xpm))},
        {"exit", ReadXpm(Lines(exit_xpm))},
        {"ok", ReadXpm(Lines(ok_xpm))},
        {"ok_disabled", ReadXpm(Lines(ok_disabled_xpm))},
        {"wallturn", ReadXpm(Lines(wallturn_xpm))},
    };
    return pictures;
}

// A top-down 32-bit section holding the picture's pixels with their alpha,
// or the pixels' mask as a monochrome bitmap. An XPM pixel is either opaque
// or transparent, so its colour is the same premultiplied or not: the one
// section serves AlphaBlend and an icon alike. An icon keeps its alpha too:
// a 32-bit icon whose alpha is all zero is drawn through its mask only where
// the drawing looks for that case, and a notification area that composites
// icons by their alpha would draw nothing of it.
HBITMAP MakeColourBitmap(const XpmPicture& picture)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        out[i] = (pixel >> 24) == 0 ? 0 : (pixel | 0xFF000000u);
    }
    return bitmap;
}

HBITMAP MakeMaskBitmap(const XpmPicture& picture)
{
    // Monochrome rows are padded to 16 bits; a set bit is transparent.
    const int stride = (picture.width + 15) / 16 * 2;
    std::vector<unsigned char> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if ((picture.pixels[static_cast<std::size_t>(y * picture.width + x)] >> 24) == 0)
                rows[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    return CreateBitmap(picture.width, picture.height, 1, 1, rows.data());
}

} // namespace

const XpmPicture* ResourcePicture(const std::string& name)
{
    const auto& pictures = Pictures();
    const auto found = pictures.find(name);
    return found != pictures.end() && found->second ? &*found->second : nullptr;
}

XpmPicture Resized(const XpmPicture& picture, int width, int height)
{
    if (width == picture.width && height == picture.height) return picture;
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return XpmPicture{};
    XpmPicture resized{width, height, {}};
    resized.pixels.reserve(static_cast<std::size_t>(resized.width) * static_cast<std::size_t>(resized.height));
    for (int y = 0; y < resized.height; ++y) {
        // The source pixel under the middle of the target one.
        const int from = static_cast<int>((2LL * y + 1) * picture.height / (2LL * resized.height));
        for (int x = 0; x < resized.width; ++x) {
            const int across = static_cast<int>((2LL * x + 1) * picture.width / (2LL * resized.width));
            resized.pixels.push_back(picture.pixels[static_cast<std::size_t>(from * picture.width + across)]);
        }
    }
    return resized;
}

void DrawResourcePicture(HDC dc, int x, int y, const std::string& name)
{
    const XpmPicture* picture = ResourcePicture(name);
    if (picture == nullptr) return;
    DrawResourcePicture(dc, x, y, picture->width, picture->height, name);
}

void DrawResourcePicture(HDC dc, int x, int y, int width, int height, const std::string& name)
{
    const XpmPicture* picture = ResourcePicture(name);
    if (picture == nullptr || width <= 0 || height <= 0) return;
    HBITMAP bitmap = MakeColourBitmap(Resized(*picture, width, height));
    if (bitmap == nullptr) return;
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
}

int IconSide(const XpmPicture& picture, int wanted)
{
    return std::max({picture.width, picture.height, wanted});
}

HICON MakeIcon(const XpmPicture& picture, int wanted)
{
    const int side = IconSide(picture, wanted);
    // A picture that is not square is not stretched out of its shape.
    const XpmPicture sized = side == std::max(picture.width, picture.height)
        ? picture
        : Resized(picture, MulDiv(picture.width, side, std::max(picture.width, picture.height)),
                  MulDiv(picture.height, side, std::max(picture.width, picture.height)));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = MakeColourBitmap(sized);
    info.hbmMask = MakeMaskBitmap(sized);
    HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return icon;
}

HICON ProgramIcon(int wanted)
{
    static std::map<int, HICON> made;
    const XpmPicture* picture = ResourcePicture("wallturn");
    if (picture == nullptr) return nullptr;
    const int side = IconSide(*picture, wanted);
    const auto found = made.find(side);
    if (found != made.end()) return found->second;
    HICON icon = MakeIcon(*picture, wanted);
    if (icon != nullptr) made.emplace(side, icon);
    return icon;
}

} // namespace wallturn::ui
