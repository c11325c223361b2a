#pragma once
// The edit box and the spin box. Both show the model's text and report the
// user's edits to it; neither validates, clamps or corrects by itself.
#include "controls/edit.h"
#include "controls/spin_edit.h"
#include "ui/qt/control_view.h"

class QLineEdit;
class QString;
class QToolButton;

namespace wallturn::ui {

class EditView final : public ControlView {
public:
    EditView(controls::TEdit& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;

private:
    void SyncContent() override;
    controls::TEdit& edit_;
    QLineEdit* widget_;
};

// An edit box with two arrow buttons inside its right edge. Typed characters
// are offered to the model first (it refuses some with a beep); Up and Down
// step the value; the arrows report press and release, and the model repeats
// the step while an arrow is held.
class SpinEditView final : public ControlView {
public:
    SpinEditView(controls::TSpinEdit& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;
    bool FilterKey(QKeyEvent& event) override;
    bool FilterInputMethod(QInputMethodEvent& event) override;
    void WindowBlocked() override;

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

    static constexpr int ArrowWidth = 15;

private:
    void SyncContent() override;
    void SyncGeometry() override;
    // False when the model refuses one of the characters.
    bool Accepts(const QString& text);
    void Pressed(bool up);

    controls::TSpinEdit& spin_;
    QLineEdit* widget_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace wallturn::ui
