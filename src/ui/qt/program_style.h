#pragma once
// The one widget style the fixed layout was drawn for: Fusion, as it is,
// except that the icon of a menu bar's overflow button is read only when it
// is first drawn. Every menu bar makes that button at once, though it shows
// only on a window too narrow for its menus (never here), and reading the
// icon's file has Qt load every image format plugin to ask which one reads
// it: a good part of building the options window.
#include <QProxyStyle>

namespace wallturn::ui {

class ProgramStyle final : public QProxyStyle {
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace wallturn::ui
