#pragma once
// The base of every control: where it sits, what it shows, and the signal a
// toolkit binding redraws on after the model changed.
#include <functional>
#include <string>

#include "controls/signal.h"
#include "controls/object.h"

namespace wallturn::controls {

class ControlVisitor;
class TForm;

using TNotifyEvent = std::function<void(TObject*)>;

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
};

class TControl : public controls::TObject {
public:
    TControl(std::string name, Bounds bounds) : name_(std::move(name)), bounds_(bounds) {}

    const std::string& Name() const { return name_; }
    const Bounds& BoundsRect() const { return bounds_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // Controls that can take the focus join the owning form's tab order.
    virtual bool CanFocus() const { return false; }
    // True for controls that keep Enter and Escape for themselves (the spin
    // box): the form then presses no button.
    virtual bool KeepsEnterAndEscape() const { return false; }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }

    // Calls the visitor's Visit for this control's kind.
    virtual void Accept(ControlVisitor& visitor) = 0;

    TForm* Owner() const { return owner_; }
    // The control this one lies in, when it is not placed on the form itself;
    // its bounds are then relative to that control.
    TControl* Parent = nullptr;

    // Raised by the model after any change the view must show.
    Signal<> Changed;

protected:
    void NotifyChanged() const;

private:
    friend class TForm;
    std::string name_;
    Bounds bounds_;
    std::string caption_;
    int tabOrder_ = -1;
    TForm* owner_ = nullptr;
};

} // namespace wallturn::controls
