/*
 * Keeps one window's controls, focus and visibility, and turns keys and window events into calls
 * on those controls. Nothing is drawn here: a new caption, focus, visibility or window state is
 * announced through Changed, which the toolkit binding answers. Tab and access keys both move the
 * focus through FocusControl, which raises the exit event of the edit box left behind. Work given
 * to AfterFirstDrawing may be queued, and Drawn or RunWaitingWork, whichever comes first, empties
 * the queue.
 */
#include "controls/form.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "controls/application.h"
#include "controls/buttons.h"
#include "controls/edit.h"

namespace wallturn::controls {

TForm::TForm(TApplication& application, std::string name) : application_(application), name_(std::move(name))
{
    application_.RegisterForm(*this);
}

TForm::~TForm()
{
    application_.UnregisterForm(*this);
}

void TForm::SetCaption(std::string caption)
{
    if (caption == caption_) return;
    caption_ = std::move(caption);
    NotifyChanged();
}

void TForm::NotifyChanged() const
{
    Changed();
}

void TForm::Insert(TControl& control)
{
    // A control already owned by this form is skipped, so inserting it twice does not list it
    // twice.
    if (control.owner_ == this) return;
    control.owner_ = this;
    controls_.push_back(&control);
}

std::vector<TControl*> TForm::TabOrderList() const
{
    std::vector<TControl*> list;
    // A negative tab order takes a control out of Tab and access key handling, yet FocusControl
    // still accepts it.
    for (TControl* control : controls_)
        if (control->CanFocus() && control->TabOrder() >= 0) list.push_back(control);
    // Stable, so that equal tab orders keep the creation order.
    std::stable_sort(list.begin(), list.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    return list;
}

void TForm::FocusControl(TControl* control)
{
    if (control == nullptr || control == active_ || control->owner_ != this || !control->CanFocus()) return;
    TControl* previous = active_;
    // The focus has moved before the exit event runs, as with a window
    // system that reports the loss of focus afterwards: a failing exit
    // handler cannot keep it, and a handler that moves the focus itself wins.
    active_ = control;
    NotifyChanged();
    // The cast gives null for a control that is no edit and for no control at all, so the first
    // focus raises no exit event. This stays the last step because the handler may throw or move
    // the focus again.
    if (auto* edit = dynamic_cast<TEdit*>(previous)) edit->DoExit();
}

void TForm::SelectNext(bool forward)
{
    const std::vector<TControl*> list = TabOrderList();
    if (list.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(list.size());
    const auto at = std::find(list.begin(), list.end(), active_) - list.begin();
    std::ptrdiff_t next;
    // With nothing focused, or a focused control outside the list, forward starts at the first
    // entry and backward at the last. Otherwise the step wraps: with 3 entries, going back from 0
    // gives (0 + 2) % 3 = 2. Adding count - 1 instead of subtracting 1 keeps the remainder from
    // going negative.
    if (at == count) next = forward ? 0 : count - 1;
    else next = (at + (forward ? 1 : count - 1)) % count;
    FocusControl(list[static_cast<std::size_t>(next)]);
}

void TForm::Activated()
{
    // Only the first activation finds no control focused; from then on the
    // focus stays where it was last.
    if (active_ != nullptr) return;
    const std::vector<TControl*> list = TabOrderList();
    if (list.empty()) return;
    active_ = list.front();
    NotifyChanged();
}

void TForm::KeyEnter()
{
    if (auto* button = dynamic_cast<TBitBtn*>(active_)) {
        button->Click();
        return;
    }
    if (active_ != nullptr && active_->KeepsEnterAndEscape()) {
        application_.GetToolkit().Beep();
        return;
    }
    for (TControl* control : controls_) {
        auto* button = dynamic_cast<TBitBtn*>(control);
        if (button != nullptr && button->Default()) {
            button->Click();
            return;
        }
    }
}

namespace {

// Folds ASCII letters only; any other byte is compared as it stands.
char FoldLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `caption` marks `letter` as its access key ("&&" is a plain '&').
bool MarksLetter(const std::string& caption, char letter)
{
    // The first single '&' decides and later ones are not looked at. In "Save && &Quit" the pair
    // is stepped over and 'Q' is compared. Writing the bound as i + 1 copes with an empty caption
    // and lets a trailing '&' mark nothing.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return FoldLetter(caption[i + 1]) == FoldLetter(letter);
    }
    return false;
}

} // namespace

bool TForm::KeyAccess(char letter)
{
    for (TControl* control : TabOrderList()) {
        if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
            const auto& items = group->Items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!MarksLetter(items[i], letter)) continue;
                group->UserSelect(static_cast<int>(i));
                FocusControl(group);
                return true;
            }
            // A radio group answers through its items alone; its own caption is not tested.
            continue;
        }
        if (!MarksLetter(control->Caption(), letter)) continue;
        // The focus moves before the press, so the exit handler of an edit box being left has run
        // by the time the button's click does. If that handler throws, nothing is pressed.
        FocusControl(control);
        if (auto* box = dynamic_cast<TCheckBox*>(control)) box->UserToggle();
        if (auto* button = dynamic_cast<TBitBtn*>(control)) button->Click();
        return true;
    }
    return false;
}

void TForm::KeyEscape()
{
    if (active_ != nullptr && active_->KeepsEnterAndEscape()) return;
    for (TControl* control : controls_) {
        auto* button = dynamic_cast<TBitBtn*>(control);
        if (button != nullptr && button->Cancel) {
            button->Click();
            return;
        }
    }
}

void TForm::Show()
{
    if (!visible_) {
        visible_ = true;
        // Read before shownBefore_ is set, since only the first showing may centre the form;
        // showing it again after Hide leaves its place alone.
        const bool first = !shownBefore_;
        shownBefore_ = true;
        if (first && Position == TPosition::ScreenCenter) CentreRequested();
        NotifyChanged();
    }
    BringToFrontRequested();
}

void TForm::AfterFirstDrawing(std::function<void()> work)
{
    if (!work) return;
    if (!WaitsForDrawing()) {
        work();
        return;
    }
    waitingWork_.push_back(std::move(work));
}

void TForm::RunWaitingWork()
{
    // Taken before it runs: a handler that comes in while the work waits in
    // a box finds nothing to run.
    std::vector<std::function<void()>> work = std::exchange(waitingWork_, {});
    for (const std::function<void()>& step : work) application_.Dispatch(step);
}

void TForm::Drawn()
{
    if (drawn_) return;
    // Set before the queue runs, so that work which itself calls AfterFirstDrawing has the new
    // step run at once instead of queued with nothing left to run it.
    drawn_ = true;
    RunWaitingWork();
}

void TForm::Hide()
{
    if (!visible_) return;
    visible_ = false;
    NotifyChanged();
}

void TForm::Close()
{
    if (application_.MainForm() == this) application_.Terminate();
    else Hide();
}

void TForm::SetWindowState(TWindowState state)
{
    if (state == windowState_) return;
    windowState_ = state;
    NotifyChanged();
}

} // namespace wallturn::controls
