#pragma once
// A single-line edit box with the modified flag the exit handlers test.
#include <string>

#include "controls/control.h"
#include "controls/control_visitor.h"

namespace wallturn::controls {

class TEdit : public TControl {
public:
    using TControl::TControl;
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    bool CanFocus() const override { return true; }

    const std::string& Text() const { return text_; }
    // The program puts a text in. The modified flag is cleared only when the
    // new text differs from the one the box holds.
    void SetText(const std::string& text);
    // The user changed the text (typing, deleting, cutting, pasting): the new
    // text is taken and the modified flag is set. The view shows the text
    // already, so Changed is not called.
    void UserEdit(const std::string& text);
    bool Modified() const { return modified_; }

    // Runs when the focus moves from this box to another control of its form.
    TNotifyEvent OnExit;
    // The form calls this on such a focus move; controls with work of their
    // own after the handler (the spin box's correction) extend it.
    virtual void DoExit();

private:
    std::string text_;
    bool modified_ = false;
};

} // namespace wallturn::controls
