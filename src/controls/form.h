#pragma once
// A top-level window: its controls in creation order, the focus and the tab
// order, the Enter and Escape keys, showing, hiding and closing.
#include <functional>
#include <string>
#include <vector>

#include "controls/control.h"

namespace wallturn::controls {

class TApplication;
class TBitBtn;

enum class TWindowState { Normal, Minimized };
enum class TPosition { Designed, ScreenCenter };

class TForm : public controls::TObject {
public:
    TForm(TApplication& application, std::string name);
    ~TForm() override;

    const std::string& Name() const { return name_; }
    // The title; a change is drawn.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool FixedSize = true;
    bool MinimizeBox = true;
    bool SystemMenu = true;
    TPosition Position = TPosition::Designed;
    std::string Icon;

    TApplication& Application() const { return application_; }

    // Adds `control` as the next one in creation order. The form does not own
    // it: controls are members of the form's class and outlive this list.
    void Insert(TControl& control);
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The focusable controls sorted by tab order.
    std::vector<TControl*> TabOrderList() const;

    TControl* ActiveControl() const { return active_; }
    // Moves the focus to `control`, a focusable control of this form (others,
    // and the control that has the focus already, change nothing). The focus
    // moves first, then the control that lost it (an edit or spin box) gets
    // its exit event (DoExit); if that fails, the exception leaves here and the
    // focus has moved all the same. Hiding the form, deactivating it and Enter
    // leave the focus where it is, so they raise no exit event.
    void FocusControl(TControl* control);
    // Tab and Shift+Tab.
    void SelectNext(bool forward);
    // The first activation focuses the first control in tab order; later ones
    // keep the control that had the focus. No exit event either way.
    void Activated();

    // Enter: presses the focused button, or else the default button; in the
    // spin box it is refused with a beep. Escape: presses the first cancel
    // button in creation order, except in the spin box, where it does nothing.
    void KeyEnter();
    void KeyEscape();
    // Alt and a letter: the focusable control whose caption (or, in a radio
    // group, one of whose items) marks that letter with '&', the first in tab
    // order, gets the focus and is pressed: a button clicked, a check box
    // toggled, a radio item selected. False, and nothing done, where no
    // control marks the letter (a menu's access key, then).
    bool KeyAccess(char letter);

    bool Visible() const { return visible_; }
    // Shows the form and brings it to the front (BringToFrontRequested, also
    // when it was visible already). The first showing of a ScreenCenter form
    // calls CentreRequested before Changed, so the binding can place the
    // window before it appears.
    void Show();
    void Hide();
    // The main form's close ends the program; any other form is hidden.
    void Close();
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    bool ShownBefore() const { return shownBefore_; }

    // Work that waits until the window has been drawn on screen for the
    // first time, so that what it takes does not hold the window up. It
    // waits only where the binding reports the drawing (ReportsDrawing);
    // otherwise, and once the window has been drawn, it runs at once, and
    // what it throws leaves here. Work that waits runs once, at Drawn or at
    // RunWaitingWork, whichever comes first, inside the application's
    // Dispatch: a failure then shows the default error box.
    void AfterFirstDrawing(std::function<void()> work);
    // Runs the waiting work now: what must find it done (the handlers of
    // the form's events) calls this first. Without waiting work, or while
    // that work runs (a box it shows lets other events in), nothing.
    void RunWaitingWork();
    // The binding's report that the window is on screen and drawn.
    void Drawn();
    // Whether AfterFirstDrawing would keep work until then.
    bool WaitsForDrawing() const { return ReportsDrawing && !drawn_; }
    // Set by a binding that calls Drawn after the window's first drawing.
    bool ReportsDrawing = false;

    // Redraw signal for the toolkit binding, and requests to raise and
    // activate the window and to centre it.
    Signal<> Changed;
    Signal<> BringToFrontRequested;
    Signal<> CentreRequested;

private:
    void NotifyChanged() const;

    TApplication& application_;
    std::string name_;
    std::string caption_;
    std::vector<TControl*> controls_;
    TControl* active_ = nullptr;
    bool visible_ = false;
    bool shownBefore_ = false;
    bool drawn_ = false;
    std::vector<std::function<void()>> waitingWork_;
    TWindowState windowState_ = TWindowState::Normal;
};

} // namespace wallturn::controls
