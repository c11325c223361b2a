/*
 * Makes the windows' fonts with GDI and decides which one a control gets: its own if its name is
 * in the style's map, else the window's. Each style is a function-local static, so its fonts are
 * created at the first call for that style, and later calls return the same handles.
 */
#include "ui/win32/window_style.h"

namespace wallturn::ui {

namespace {

HFONT DesignFont(const char* face, int pixelHeight, bool bold)
{
    // A negative height asks for the character height, as the design gives it.
    return CreateFontA(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

} // namespace

HFONT Win32FormStyle::FontOf(const std::string& control) const
{
    const auto found = controlFonts.find(control);
    return found != controlFonts.end() ? found->second : windowFont;
}

const Win32FormStyle& OptionsWindowStyle()
{
    // The empty map makes FontOf return the window font for whatever name it is asked.
    static const Win32FormStyle style{DesignFont("MS Sans Serif", 11, true), {}};
    return style;
}

const Win32FormStyle& AboutBoxStyle()
{
    static const Win32FormStyle style{DesignFont("System", 13, false),
                                      {{"ProductName", DesignFont("MS Sans Serif", 19, true)},
                                       {"Version", DesignFont("MS Sans Serif", 11, true)},
                                       {"OKButton", DesignFont("MS Sans Serif", 11, true)}}};
    return style;
}

} // namespace wallturn::ui
