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

class TForm : public core::TObject {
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
    TWindowState windowState_ = TWindowState::Normal;
};

} // namespace wallturn::controls
