#pragma once
// A form drawn as a Win32 top-level window: a client area of the model's
// size holding a window per control, its menu bar, and the routing of the
// keyboard and the focus to the model. Tab, Shift+Tab, Enter and Escape go
// to the form from every control; a control's window gaining the focus
// (by Tab, mouse or menu) becomes the form's FocusControl, so the exit
// event comes only for a move between controls, never for a window switch.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/form.h"
#include "controls/menu_item.h"
#include "ui/win32/control_window_base.h"
#include "ui/win32/owned_window.h"
#include "ui/win32/window_style.h"

namespace wallturn::ui {

class Win32FormWindow final : public FormInput {
public:
    // `owner` is the application window, which owns every form's window,
    // so that a form has no taskbar button of its own.
    Win32FormWindow(controls::TForm& form, const Win32FormStyle& style, HWND owner,
                    const controls::TMenuItem* menu = nullptr);
    ~Win32FormWindow() override;
    Win32FormWindow(const Win32FormWindow&) = delete;
    Win32FormWindow& operator=(const Win32FormWindow&) = delete;

    static void RegisterWindowClass();

    controls::TForm& Form() const { return form_; }
    HWND Handle() const { return window_.Get(); }
    Win32ControlWindow* ViewOf(const controls::TControl& control) const;
    HWND WindowOf(const controls::TControl& control) const;
    // The menu command id of a menu item, 0 for none.
    UINT CommandOf(const controls::TMenuItem& item) const;

    void FocusArrived(Win32ControlWindow& control) override;
    void FormKey(Win32ControlWindow& control, WPARAM key) override;
    bool AccessKey(WPARAM character) override;

    // Draws the model's state: caption, shown or hidden (hidden too while
    // the application is minimized), and the focus.
    void Sync();
    // Called when this window is hidden while it was the active one, so
    // that another of the program's windows takes the activation instead of
    // some other program's.
    controls::Signal<> HandBackActivation;

private:
    // Posted after the window's first drawing, to tell the form.
    static constexpr UINT DrawnMessage = WM_APP + 3;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls(const Win32FormStyle& style);
    void BuildMenu(const controls::TMenuItem& menu);
    void FitClientArea();
    void SyncFocus();
    void Centre();
    void BringToFront();
    Win32ControlWindow* ViewHolding(HWND window) const;
    void Run(const std::function<void()>& input) const;

    controls::TForm& form_;
    const DpiScale scale_;
    OwnedWindow window_;
    HMENU menu_ = nullptr; // the window's, destroyed with it
    std::map<UINT, controls::TMenuItem*> commands_;
    std::map<HMENU, controls::TMenuItem*> dropDowns_;
    bool drawnReported_ = false;
    std::vector<std::unique_ptr<Win32ControlWindow>> views_;
    controls::Signal<>::Connection changed_;
    controls::Signal<>::Connection bringToFront_;
    controls::Signal<>::Connection centre_;
};

} // namespace wallturn::ui
