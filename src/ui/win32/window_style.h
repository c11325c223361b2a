#pragma once
// The fonts the windows are designed with: "MS Sans Serif" bold at 11
// pixels for the options window and the About window's labels and button,
// "System" at 13 pixels for the About window itself, each made for the
// scale the windows are drawn at (window_style.cpp says how tall). The
// fonts of a scale are made once and kept for the life of the process.
#include <windows.h>

#include <map>
#include <string>

#include "ui/win32/dpi_scale.h"

namespace wallturn::ui {

struct Win32FormStyle {
    DpiScale scale;
    HFONT windowFont = nullptr;
    // Controls whose font differs from the window's, by control name.
    std::map<std::string, HFONT> controlFonts;

    HFONT FontOf(const std::string& control) const;
};

const Win32FormStyle& OptionsWindowStyle(DpiScale scale);
const Win32FormStyle& AboutBoxStyle(DpiScale scale);

} // namespace wallturn::ui
