#pragma once
// The program's icon in the notification area.
#include <string>

#include "controls/control.h"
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
    // OnClick, a double click OnDblClick; a right click opens no menu, since
    // none is set.
    void MouseReport(TrayMouse what);

    Signal<> Changed;

private:
    std::string icon_;
    std::string hint_;
    bool visible_ = false;
};

} // namespace wallturn::controls
