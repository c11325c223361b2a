/*
 * Builds the fonts of both windows through one function, so a change there reaches every text
 * style here.
 */
#include "ui/qt/window_style.h"

#include <QStringList>

namespace wallturn::ui {

QFont DesignFont(int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels, not points, so the screen's DPI does not alter the height.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

FormStyle OptionsWindowStyle()
{
    return FormStyle{DesignFont(11), {}};
}

FormStyle AboutBoxStyle()
{
    // The named controls get the default bold; only the window's own font is regular.
    return FormStyle{DesignFont(13, false),
                     {{"ProductName", DesignFont(19)}, {"Version", DesignFont(11)}, {"OKButton", DesignFont(11)}}};
}

} // namespace wallturn::ui
