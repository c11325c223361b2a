#pragma once
// Push buttons, the check box and the radio group.
#include <vector>

#include "controls/buttons.h"
#include "ui/qt/control_view.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace wallturn::ui {

// A push button with its glyph (and the glyph's greyed variant when
// disabled). A mouse press moves the focus to it first, so the exit event of
// the control that had the focus comes before the click; Space clicks it too.
class BitBtnView final : public ControlView {
public:
    BitBtnView(controls::TBitBtn& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;

private:
    void SyncContent() override;
    controls::TBitBtn& button_;
    QPushButton* widget_;
};

class CheckBoxView final : public ControlView {
public:
    CheckBoxView(controls::TCheckBox& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;

private:
    void SyncContent() override;
    controls::TCheckBox& box_;
    QCheckBox* widget_;
};

// The group with one radio button per item, laid out in one column below
// the caption.
class RadioGroupView final : public ControlView {
public:
    RadioGroupView(controls::TRadioGroup& model, controls::TApplication& application, QWidget* parent);
    QWidget* Widget() const override;
    // The selected item's button, or the first when none is selected.
    QWidget* FocusTarget() const override;
    std::vector<QWidget*> FocusWidgets() const override;
    QRadioButton* Button(int index) const;
    // The arrow keys, by the control layer's rule for the group rather than
    // Qt's own for radio buttons.
    bool FilterKey(QKeyEvent& event) override;

private:
    void SyncContent() override;
    void Arrange();
    controls::TRadioGroup& group_;
    QGroupBox* widget_;
    QButtonGroup* buttons_;
    std::vector<QRadioButton*> radios_;
};

} // namespace wallturn::ui
