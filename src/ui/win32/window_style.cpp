#include "ui/win32/window_style.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace wallturn::ui {

namespace {

HFONT FontOfHeight(const char* face, int pixelHeight, bool bold)
{
    // A negative height asks for the character height, as the design gives it.
    return CreateFontA(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

// Lower case, capitals and digits, each measured on its own: the rounding
// of small letters' widths differs from the capitals'.
constexpr const char* Samples[] = {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"};
constexpr std::size_t SampleCount = sizeof Samples / sizeof Samples[0];

// How wide each sample runs in `font`.
std::array<int, SampleCount> SampleWidths(HDC dc, HFONT font)
{
    std::array<int, SampleCount> widths{};
    const HGDIOBJ old = SelectObject(dc, font);
    for (std::size_t i = 0; i < SampleCount; ++i) {
        SIZE size{};
        GetTextExtentPoint32A(dc, Samples[i], static_cast<int>(std::strlen(Samples[i])), &size);
        widths[i] = size.cx;
    }
    SelectObject(dc, old);
    return widths;
}

// The design's font on the scale's screen. Hinting rounds a small font's
// letters differently from a large one's, so text at the scaled height
// may run wider than the layout, scaled, allows (by 3% or more in the
// fonts that stand in for MS Sans Serif): the font is the tallest up to
// the scaled height in which no sample runs wider than at 96 dpi, scaled,
// so that a caption that fits its control at 96 dpi fits it at every dpi.
HFONT DesignFont(const char* face, int pixelHeight, bool bold, DpiScale scale)
{
    const int tallest = scale(pixelHeight);
    if (tallest <= pixelHeight) return FontOfHeight(face, tallest, bold);
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return FontOfHeight(face, tallest, bold);
    HFONT design = FontOfHeight(face, pixelHeight, bold);
    std::array<int, SampleCount> widest = SampleWidths(dc, design);
    DeleteObject(design);
    for (int& width : widest) width = scale(width);
    HFONT font = nullptr;
    for (int height = tallest; height > pixelHeight; --height) {
        font = FontOfHeight(face, height, bold);
        if (font == nullptr) break;
        const std::array<int, SampleCount> widths = SampleWidths(dc, font);
        bool fits = true;
        for (std::size_t i = 0; i < SampleCount; ++i) fits = fits && widths[i] <= widest[i];
        if (fits) break;
        DeleteObject(font);
        font = nullptr;
    }
    DeleteDC(dc);
    return font != nullptr ? font : FontOfHeight(face, pixelHeight, bold);
}

template <typename Make>
const Win32FormStyle& StyleAt(std::map<int, Win32FormStyle>& made, DpiScale scale, Make make)
{
    const auto found = made.find(scale.dpi);
    if (found != made.end()) return found->second;
    return made.emplace(scale.dpi, make()).first->second;
}

} // namespace

HFONT Win32FormStyle::FontOf(const std::string& control) const
{
    const auto found = controlFonts.find(control);
    return found != controlFonts.end() ? found->second : windowFont;
}

const Win32FormStyle& OptionsWindowStyle(DpiScale scale)
{
    static std::map<int, Win32FormStyle> made;
    return StyleAt(made, scale, [scale] {
        return Win32FormStyle{scale, DesignFont("MS Sans Serif", 11, true, scale), {}};
    });
}

const Win32FormStyle& AboutBoxStyle(DpiScale scale)
{
    static std::map<int, Win32FormStyle> made;
    return StyleAt(made, scale, [scale] {
        return Win32FormStyle{scale,
                              DesignFont("System", 13, false, scale),
                              {{"ProductName", DesignFont("MS Sans Serif", 19, true, scale)},
                               {"Version", DesignFont("MS Sans Serif", 11, true, scale)},
                               {"OKButton", DesignFont("MS Sans Serif", 11, true, scale)}}};
    });
}

} // namespace wallturn::ui
