#pragma once
// An edit box for whole numbers with up and down arrow buttons.
#include <cstdint>
#include <functional>
#include <memory>

#include "controls/control_visitor.h"
#include "controls/edit.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

class TSpinEdit : public TEdit {
public:
    TSpinEdit(std::string name, Bounds bounds, Toolkit& toolkit);
    void Accept(ControlVisitor& visitor) override { visitor.Visit(*this); }
    ~TSpinEdit() override;
    bool KeepsEnterAndEscape() const override { return true; }

    std::int32_t MinValue = 1;
    std::int32_t MaxValue = 60;
    std::int32_t Increment = 1;

    // The text read as an integer (leading spaces, "$" and hexadecimal digits
    // or an optional sign and decimal digits, nothing after); MinValue when it
    // does not read as one.
    std::int32_t Value() const;
    // Sets the text to the decimal value, unclamped.
    void SetValue(std::int32_t value);

    // A typed character: digits, "+", "-", the decimal separator of the
    // current C locale (localeconv; the program sets the user's locale) and
    // control characters (Backspace, 0x08, and others below 0x20 except Enter)
    // are accepted; anything else, Enter included, is refused with a beep.
    // Returns whether the character may go into the text; the binding then
    // edits the text and reports it through UserEdit. Keys that type nothing
    // (Delete, the arrows) do not come here, and Enter from the keyboard goes
    // to the form's KeyEnter, which beeps, so it must not come here as well.
    bool KeyPress(char32_t ch);

    // The Up/Down keys and a single press of an arrow button: the value plus
    // or minus Increment, clamped to MinValue..MaxValue, put in by program.
    void StepUp();
    void StepDown();
    // Holding an arrow button: one step at once, repeated first after 400 ms,
    // then every 100 ms, until ArrowReleased. The repeat timer is created
    // through the toolkit at the first press.
    void ArrowPressed(bool up);
    void ArrowReleased();
    // A mouse press on an arrow button, as the bindings report it: the focus
    // moves to the box first, as clicking it would, and the exit event of
    // the control that had it runs (a failure goes to the default error box,
    // as any event's). That event may have opened a box, which takes the
    // mouse release with it: so the arrow is pressed (ArrowPressed) only
    // when `stillHeld` then says the button is still down. Returns whether
    // it was; only then does the binding show the arrow pressed and report
    // its release.
    bool ArrowMouseDown(bool up, const std::function<bool()>& stillHeld);

    static constexpr int FirstRepeatMs = 400;
    static constexpr int RepeatMs = 100;

    // Exit handler first; only when it returns normally is a whole number
    // outside MinValue..MaxValue replaced by the nearer bound.
    void DoExit() override;

private:
    void Step(bool up);
    void RepeatFired();

    Toolkit& toolkit_;
    std::unique_ptr<TimerHandle> repeat_;
    bool repeatUp_ = true;
    bool firstRepeat_ = true;
};

} // namespace wallturn::controls
