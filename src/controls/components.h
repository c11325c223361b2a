#pragma once
// The window's non-visual components: the timer, the tray icon, the open
// dialog and the menu.
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

// Fires OnTimer every Interval milliseconds while enabled. A tick never runs
// inside another tick of the same timer: while a handler waits in a modal box,
// the ticks that fall due meanwhile are dropped, so a failure that repeats
// cannot stack error boxes.
class TTimer : public core::TObject {
public:
    explicit TTimer(Toolkit& toolkit);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;
    // What the toolkit's timer calls; public so tests can deliver ticks.
    void Fire();

private:
    void Restart();
    Toolkit& toolkit_;
    std::unique_ptr<TimerHandle> handle_;
    int interval_ = 1000;
    bool enabled_ = true;
    bool firing_ = false;
};

enum class TrayMouse { LeftClick, LeftDoubleClick, RightClick };

// An icon with a tip in the notification area.
class TTrayIcon : public core::TObject {
public:
    std::string Icon; // resource name
    std::string Hint;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    // What the toolkit reports of the mouse over the icon. A left click raises
    // OnClick, a double click OnDblClick; a right click opens no menu, since
    // none is set.
    void MouseReport(TrayMouse what);

    std::function<void()> Changed;

private:
    bool visible_ = false;
};

// The open-file dialog.
class TOpenDialog : public core::TObject {
public:
    explicit TOpenDialog(Toolkit& toolkit) : toolkit_(toolkit) {}

    std::string DefaultExt;
    std::string FileName;
    std::string Filter; // "Name|pattern"

    // Shows the dialog with FileName as the initial file name. On
    // confirmation FileName becomes the returned path, with "." and DefaultExt
    // appended when its name has no extension, and true is returned; a
    // cancelled or failed dialog changes nothing and returns false.
    bool Execute();

private:
    Toolkit& toolkit_;
};

class TMenuItem : public core::TObject {
public:
    TMenuItem(std::string name, std::string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
    std::string Name;
    std::string Caption; // "&" marks the access letter
    TNotifyEvent OnClick;
    std::vector<std::unique_ptr<TMenuItem>> Items;

    TMenuItem& Add(std::string name, std::string caption);
    // Choosing the item: a drop-down opens its items, a plain item runs OnClick.
    void Click();
};

} // namespace wallturn::controls
