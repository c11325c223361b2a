#pragma once
// The control layer's toolkit on Qt: the beep, modal message boxes, the open
// dialog, timers and wake-ups from other threads. Message boxes and the dialog run nested event loops, so
// timer ticks and tray clicks go on while they are open.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/toolkit.h"

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace wallturn::ui {

class QtToolkit : public controls::Toolkit {
public:
    void Beep() override;
    void ShowMessageBox(const controls::MessageBoxRequest& request) override;
    std::optional<std::string> RunOpenDialog(const controls::OpenDialogRequest& request) override;
    std::unique_ptr<controls::TimerHandle> CreateTimer(std::function<void()> onFire) override;
    std::unique_ptr<controls::WakeHandle> CreateWake(std::function<void()> onWake) override;

    int BeepCount() const { return beeps_; }

    // The window the boxes and the dialog belong to: they come up above it
    // and the window manager keeps them there. Null (or no function) when
    // that window is hidden; a box then stands alone, in front.
    std::function<QWidget*()> dialogOwner;

    // The box and the dialog as they are shown, built apart from running them
    // so that their settings can be checked.
    static std::unique_ptr<QMessageBox> MakeMessageBox(const controls::MessageBoxRequest& request,
                                                       QWidget* owner = nullptr);
    static std::unique_ptr<QFileDialog> MakeOpenDialog(const controls::OpenDialogRequest& request,
                                                       QWidget* owner = nullptr);

private:
    QWidget* Owner() const;
    // Runs a box or the dialog in front, with the focus, and gives the focus
    // back to the window and the control that had it.
    static int RunInFront(QDialog& dialog);

    int beeps_ = 0;
};

} // namespace wallturn::ui
