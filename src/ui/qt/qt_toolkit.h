#pragma once
// The control layer's toolkit on Qt: the beep, modal message boxes, the open
// dialog, timers and calls posted to the GUI thread. Message boxes and the
// dialog run nested event loops, so timer ticks, tray clicks and posted calls
// go on while they are open.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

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
    void PostToGuiThread(std::function<void()> call) override;
    controls::ScreenSize PrimaryScreenSize() override;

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
    // Posted calls are queued to it, on the thread that made the toolkit
    // (the GUI thread); those still queued go with it.
    QObject postedCalls_;
};

} // namespace wallturn::ui
