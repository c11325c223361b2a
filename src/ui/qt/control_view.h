#pragma once
// The binding of one control to its Qt widget: it draws the model's state
// whenever the model reports a change, and forwards the user's input to the
// model through the application's Dispatch, so that a failing handler shows
// the default error box instead of unwinding through Qt.
#include <functional>
#include <vector>

#include "controls/application.h"
#include "controls/control.h"

class QInputMethodEvent;
class QKeyEvent;
class QWidget;

namespace wallturn::ui {

class ControlView {
public:
    ControlView(controls::TControl& model, controls::TApplication& application);
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    controls::TControl& Model() const { return model_; }
    virtual QWidget* Widget() const = 0;
    // The widget that takes the focus when the control gets it.
    virtual QWidget* FocusTarget() const { return Widget(); }
    // Every widget of the control that can hold the focus.
    virtual std::vector<QWidget*> FocusWidgets() const;

    // Keys and composed text the control handles itself before its widget
    // sees them; true when consumed. The window routes Tab, Enter and Escape
    // before these.
    virtual bool FilterKey(QKeyEvent&) { return false; }
    virtual bool FilterInputMethod(QInputMethodEvent&) { return false; }
    // A modal box now blocks the window: drop any press the widget holds.
    virtual void WindowBlocked() {}

    // Draws the model's state: place and size, then what the control shows.
    void Sync();

protected:
    // Called once the subclass has built its widget: from now on the
    // model's changes are drawn.
    void Attach();
    virtual void SyncContent() {}
    // Where the widget goes; a label sized to its text overrides it.
    virtual void SyncGeometry();
    // Runs user input on the model as an event of the application.
    void Run(const std::function<void()>& input) const;

    controls::TApplication& application_;

private:
    controls::TControl& model_;
    controls::Signal<>::Connection changed_;
};

} // namespace wallturn::ui
