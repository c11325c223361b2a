/*
 * Holds the tray icon's state and turns changes into signals for whatever draws it, and mouse
 * reports into handler calls or a menu request.
 */
#include "controls/tray_icon.h"

namespace wallturn::controls {

void TTrayIcon::SetIcon(std::string icon)
{
    // Setting the same value again raises no signal, so callers may repeat it freely.
    if (icon == icon_) return;
    icon_ = std::move(icon);
    Changed();
}

void TTrayIcon::SetHint(std::string hint)
{
    if (hint == hint_) return;
    hint_ = std::move(hint);
    Changed();
}

void TTrayIcon::SetVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    Changed();
}

void TTrayIcon::MouseReport(TrayMouse what)
{
    switch (what) {
    case TrayMouse::LeftClick:
        if (OnClick) OnClick(this);
        break;
    case TrayMouse::LeftDoubleClick:
        if (OnDblClick) OnDblClick(this);
        break;
    case TrayMouse::RightClick:
        if (!PopupMenu) break;
        // Must precede PopupRequested: the menu's own handler can update captions before the menu
        // is drawn.
        MenuOpening();
        PopupRequested();
        break;
    }
}

void TTrayIcon::MenuOpening()
{
    if (PopupMenu) PopupMenu->Click();
}

void TTrayIcon::SetMenuCaption(TMenuItem& item, std::string caption)
{
    if (item.Caption == caption) return;
    item.Caption = std::move(caption);
    MenuChanged();
}

} // namespace wallturn::controls
