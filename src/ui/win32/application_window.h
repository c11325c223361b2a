#pragma once
// The application object on Win32: a top-level window of its own, as the
// application's, that owns every form's window and carries the program's
// taskbar button. It has no size and sits at the screen's centre; it is
// visible (a taskbar button) until start-up hides it, and minimizing the
// application minimizes it and hides the forms' windows; restoring it, from
// the taskbar button or by showing a form, brings them back. When the model
// terminates, the message loop is told to end.
#include <windows.h>

#include <functional>
#include <vector>

#include "app/command_line.h"
#include "controls/application.h"

namespace wallturn::ui {

class Win32FormWindow;

class Win32ApplicationWindow {
public:
    explicit Win32ApplicationWindow(controls::TApplication& application);
    ~Win32ApplicationWindow();
    Win32ApplicationWindow(const Win32ApplicationWindow&) = delete;
    Win32ApplicationWindow& operator=(const Win32ApplicationWindow&) = delete;

    HWND Handle() const { return window_; }
    void Add(Win32FormWindow& form);
    void Remove(Win32FormWindow& form);

    // The exit code the message loop ends with when the model terminates.
    static constexpr int ExitCode = 0;
    // The class of the window, by which a second start finds the first.
    static constexpr const char* WindowClass = "WallturnApplication";

    // A second start of the program asks for the options window.
    controls::Signal<> ShowRequested;
    // A later start asks for anything else (--next, ...): the request line
    // comes as WM_COPYDATA and is carried out after the message returns.
    controls::Signal<app::Request> Requested;
    // Windows is ending the session: the process may be ended as soon as
    // the system's message returns, so the program's clean-up runs in it.
    controls::Signal<> SessionEnding;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    void Sync();
    void SyncForms() const;
    void ActivateMainForm() const;
    void ActivateMainFormSoon() const;
    static constexpr UINT ActivateMainFormMessage = WM_APP + 2;
    static constexpr UINT RequestMessage = WM_APP + 3;
    // A request line a later start sent (WM_COPYDATA); true when taken.
    bool TakeRequest(const COPYDATASTRUCT& data);

    controls::TApplication& application_;
    HWND window_ = nullptr;
    std::vector<Win32FormWindow*> forms_;
    // One a form, in the order of forms_.
    std::vector<controls::Signal<>::Connection> handBacks_;
    controls::Signal<>::Connection terminate_;
    controls::Signal<>::Connection changed_;
};

} // namespace wallturn::ui
