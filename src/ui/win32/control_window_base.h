#pragma once
// The binding of one control to its Win32 child windows: it draws the
// model's state whenever the model reports a change, and forwards the
// user's input to the model through the application's Dispatch, so that a
// failing handler shows the default error box and never unwinds into the
// system. Every window of a control that can hold the focus is subclassed:
// Tab, Enter and Escape go to the form, and gaining the focus is reported
// to it.
#include <windows.h>

#include <functional>
#include <vector>

#include "controls/application.h"
#include "controls/control.h"
#include "ui/win32/dpi_scale.h"

namespace wallturn::ui {

class Win32ControlWindow;

// What a control's windows report to the window of their form.
class FormInput {
public:
    virtual ~FormInput() = default;
    // One of the control's windows has just received the focus.
    virtual void FocusArrived(Win32ControlWindow& control) = 0;
    // Tab, Enter or Escape pressed in one of the control's windows.
    virtual void FormKey(Win32ControlWindow& control, WPARAM key) = 0;
    // Alt and a character: whether a control of the form takes it as its
    // access key (otherwise it goes on to the window's menu).
    virtual bool AccessKey(WPARAM character) = 0;
};

class Win32ControlWindow {
public:
    // `scale` takes the model's bounds, in the design's pixels, to the screen.
    Win32ControlWindow(controls::TControl& model, controls::TApplication& application, DpiScale scale);
    virtual ~Win32ControlWindow();
    Win32ControlWindow(const Win32ControlWindow&) = delete;
    Win32ControlWindow& operator=(const Win32ControlWindow&) = delete;

    controls::TControl& Model() const { return model_; }
    // The control's main window, placed at the model's bounds.
    HWND Handle() const { return window_; }
    // The window that takes the focus when the control gets it.
    virtual HWND FocusTarget() const { return window_; }
    // Every window of the control that can hold the focus.
    virtual std::vector<HWND> FocusWindows() const;
    bool Holds(HWND window) const;

    // The notifications its windows send to their parent; true when handled.
    virtual bool Command(HWND from, UINT code);
    virtual bool DrawItem(const DRAWITEMSTRUCT& item);

    // Subclasses the focus windows so that their keys and focus reach `input`.
    void ConnectInput(FormInput& input);

    // Draws the model's state: place and size, then what the control shows.
    void Sync();

protected:
    // Creates the main window as a child of `parent`, in `font`, and hooks
    // the model's change report to Sync.
    HWND CreateMain(const char* windowClass, const char* text, DWORD style, DWORD exStyle, HWND parent, HFONT font);
    HWND CreateChild(const char* windowClass, const char* text, DWORD style, DWORD exStyle, HWND parent, HFONT font);
    virtual void SyncContent() {}
    // Where the window goes; a label sized to its text overrides it.
    virtual void SyncGeometry();
    // Keys the control handles itself (WM_KEYDOWN other than Tab, Enter,
    // Escape; WM_CHAR); true when consumed.
    virtual bool FilterKey(WPARAM) { return false; }
    virtual bool FilterChar(WPARAM) { return false; }
    // After FocusWindows has changed: the new ones reach the form's input
    // too. A focus window about to be destroyed is given back first.
    void FocusWindowsChanged();
    void GiveBack(HWND window);
    // Runs user input on the model as an event of the application.
    void Run(const std::function<void()>& input) const;
    // The model's bounds on the screen, relative to the parent window.
    RECT ScreenBounds() const;

    controls::TApplication& application_;
    const DpiScale scale_;

private:
    static LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Subclass(HWND window);

    controls::TControl& model_;
    HWND window_ = nullptr;
    FormInput* input_ = nullptr;
    std::vector<std::pair<HWND, WNDPROC>> subclassed_;
    controls::Signal<>::Connection changed_;
};

} // namespace wallturn::ui
