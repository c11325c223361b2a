#pragma once
// How the windows look where their descriptions name fonts that Linux does
// not have: "MS Sans Serif" bold at 11 pixels for the options window and the
// About window's labels, "System" at 13 pixels for the About window itself.
#include <map>
#include <string>

#include <QFont>

namespace wallturn::ui {

struct FormStyle {
    QFont windowFont;
    // Controls whose font differs from the window's, by control name.
    std::map<std::string, QFont> controlFonts;
};

// A bold sans-serif of the given character height in pixels, as narrow as the
// designed face so that the fixed pixel layout holds its texts: DejaVu Sans
// semi-condensed (its condensed face where installed, otherwise scaled), else
// any sans-serif.
QFont DesignFont(int pixelHeight, bool bold = true);

FormStyle OptionsWindowStyle();
FormStyle AboutBoxStyle();

} // namespace wallturn::ui
