#pragma once
// The window's non-visual components: the timer, the tray icon, the open
// dialog and the menu.
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

// Fires OnTimer every Interval milliseconds while enabled (from its creation)
// and Interval is above 0. A tick never runs inside another tick of the same
// timer: while a handler waits in a modal box, the ticks that fall due
// meanwhile are dropped, so a failure that repeats cannot stack error boxes.
// The timer does not know the application: bind OnTimer through
// TApplication::Guarded, so that the error box of a failed tick is shown
// while the tick is still running and later ticks are dropped meanwhile.
// Setting Interval or Enabled to the value it has changes nothing; another
// value restarts or stops the count.
class TTimer : public controls::TObject {
public:
    explicit TTimer(Toolkit& toolkit);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    // What the toolkit's timer calls.
    void Fire();
    void Restart();
    Toolkit& toolkit_;
    std::unique_ptr<TimerHandle> handle_;
    int interval_ = 1000;
    bool enabled_ = true;
    bool firing_ = false;
};

enum class TrayMouse { LeftClick, LeftDoubleClick, RightClick };

// An icon with a tip in the notification area.
class TTrayIcon : public controls::TObject {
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

// The open-file dialog.
class TOpenDialog : public controls::TObject {
public:
    explicit TOpenDialog(Toolkit& toolkit) : toolkit_(toolkit) {}

    std::string DefaultExt;
    std::string FileName;
    std::string Filter; // "Name|pattern"
    // The folder the dialog opens on when FileName names none; empty for
    // the system's choice.
    std::string InitialDir;

    // The characters that end the directory part of a returned path; the
    // program sets the platform's ("\\:" on Windows).
    std::string PathDelimiters = "/";

    // Shows the dialog with the first entry of Filter (split at "|" into name
    // and pattern) and FileName as the initial file name. On confirmation
    // FileName becomes the returned path, with "." and DefaultExt appended
    // when its name part has no "." at all, and true is returned; a
    // cancelled or failed dialog, or an empty path, changes nothing and
    // returns false.
    bool Execute();

private:
    Toolkit& toolkit_;
};

class TMenuItem : public controls::TObject {
public:
    TMenuItem(std::string name, std::string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
    std::string Name;
    std::string Caption; // "&" marks the access letter
    TNotifyEvent OnClick;
    std::vector<std::unique_ptr<TMenuItem>> Items;

    TMenuItem& Add(std::string name, std::string caption);
    // Choosing the item: runs OnClick, when set. For a plain item that is the
    // command; for a drop-down the binding calls it as the drop-down opens.
    void Click();
};

} // namespace wallturn::controls
