#pragma once
// The fonts the windows are designed with: "MS Sans Serif" bold at 11
// pixels for the options window and the About window's labels and button,
// "System" at 13 pixels for the About window itself. The fonts are made
// once and kept for the life of the process.
#include <windows.h>

#include <map>
#include <string>

namespace wallturn::ui {

struct Win32FormStyle {
    HFONT windowFont = nullptr;
    // Controls whose font differs from the window's, by control name.
    std::map<std::string, HFONT> controlFonts;

    HFONT FontOf(const std::string& control) const;
};

const Win32FormStyle& OptionsWindowStyle();
const Win32FormStyle& AboutBoxStyle();

} // namespace wallturn::ui
