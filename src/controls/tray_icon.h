#pragma once
// The program's icon in the notification area.
#include <string>

#include "controls/control.h"
#include "controls/menu_item.h"
#include "controls/signal.h"

namespace wallturn::controls {

enum class TrayMouse { LeftClick, LeftDoubleClick, RightClick };

// An icon with a tip in the notification area.
class TTrayIcon : public TObject {
public:
    // The picture (a resource name) and the tip; a change is drawn.
    const std::string& Icon() const { return icon_; }
    void SetIcon(std::string icon);
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    // What the toolkit reports of the mouse over the icon. A left click raises
    // OnClick, a double click OnDblClick; a right click opens PopupMenu, when
    // there is one.
    void MouseReport(TrayMouse what);

    // The menu of the icon: its Items are the menu's entries. Its own OnClick
    // runs each time the menu opens, so that the entries can follow the
    // program's state; a panel that keeps its own copy of the menu opens it
    // through MenuOpening.
    TMenuItem* PopupMenu = nullptr;
    void MenuOpening();
    // A new caption for one of PopupMenu's entries; a change is drawn
    // (MenuChanged), the same caption is not.
    void SetMenuCaption(TMenuItem& item, std::string caption);

    Signal<> Changed;
    // A right click: the binding draws PopupMenu at the pointer.
    Signal<> PopupRequested;
    // An entry of PopupMenu changed.
    Signal<> MenuChanged;

private:
    std::string icon_;
    std::string hint_;
    bool visible_ = false;
};

} // namespace wallturn::controls
