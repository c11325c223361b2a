#pragma once
// A form drawn as a Qt top-level window: its client area of the model's size
// holding a view per control, its menu bar, and the routing of the keyboard
// and the focus to the model. Tab, Shift+Tab, Enter and Escape go to the
// form from every control; a focus move between controls of this window
// (by Tab, mouse or shortcut) becomes the form's FocusControl, so the exit
// event comes only then, never for a window switch or a popup.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QMargins>
#include <QPointer>

#include "controls/form.h"
#include "controls/menu_item.h"
#include "ui/qt/control_view.h"
#include "ui/qt/window_style.h"

namespace wallturn::ui {

class QtFormWindow final : public QMainWindow {
public:
    QtFormWindow(controls::TForm& form, const FormStyle& style, const controls::TMenuItem* menu = nullptr);
    ~QtFormWindow() override;

    controls::TForm& Form() const { return form_; }
    QWidget* ClientArea() const { return client_; }
    ControlView* ViewOf(const controls::TControl& control) const;
    QWidget* WidgetOf(const controls::TControl& control) const;

    // Whether the window carries a taskbar entry (see window_manager.h).
    void SetTaskbarEntry(bool shown);
    bool TaskbarEntry() const { return taskbarEntry_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls(const FormStyle& style);
    void BuildMenu(const controls::TMenuItem& menu);
    void Sync();
    void SyncFocus();
    void Centre();
    void PlaceCentred(const QMargins& frame);
    void BringToFront();
    ControlView* ViewHolding(QObject* object) const;
    bool RouteKey(ControlView& view, QKeyEvent& key);
    void Run(const std::function<void()>& input) const;
    // The window's exposure, handled, and then reported to the form as its
    // drawing when the window is on screen.
    bool ReportFirstDrawing(QObject* window, QEvent* event);

    controls::TForm& form_;
    QWidget* client_;
    std::map<const QObject*, ControlView*> byWidget_;
    // The views' widgets are children of this window: the views go before
    // the window and its children, and after the form's requests below.
    std::vector<std::unique_ptr<ControlView>> views_;
    bool taskbarEntry_ = true;
    bool drawnReported_ = false;
    // The frame the window was centred with before its first showing, until
    // the window manager has framed it.
    std::optional<QMargins> centredWith_;
    // The window that was active when this one was last brought to the front.
    QPointer<QWidget> cameOver_;
    controls::Signal<>::Connection changed_;
    controls::Signal<>::Connection bringToFront_;
    controls::Signal<>::Connection centre_;
};

} // namespace wallturn::ui
