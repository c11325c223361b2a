#include "ui/win32/application_window.h"

#include <algorithm>
#include <string_view>

#include "ui/win32/form_window.h"
#include "ui/win32/resource_pictures.h"
#include "ui/win32/single_instance.h"

namespace wallturn::ui {

Win32ApplicationWindow::Win32ApplicationWindow(controls::TApplication& application) : application_(application)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    windowClass.lpszClassName = WindowClass;
    RegisterClassA(&windowClass);

    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    window_ = CreateWindowExA(0, WindowClass, application.Title().c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, x, y, 0, 0,
                              nullptr, nullptr, windowClass.hInstance, this);
    terminate_ = application_.TerminateRequested.Connect([] { PostQuitMessage(ExitCode); });
    changed_ = application_.Changed.Connect([this] { Sync(); });
    Sync();
}

Win32ApplicationWindow::~Win32ApplicationWindow()
{
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void Win32ApplicationWindow::Add(Win32FormWindow& form)
{
    if (std::find(forms_.begin(), forms_.end(), &form) != forms_.end()) return;
    forms_.push_back(&form);
    handBacks_.push_back(form.HandBackActivation.Connect([this] { ActivateMainFormSoon(); }));
}

void Win32ApplicationWindow::Remove(Win32FormWindow& form)
{
    const auto found = std::find(forms_.begin(), forms_.end(), &form);
    if (found == forms_.end()) return;
    handBacks_.erase(handBacks_.begin() + (found - forms_.begin()));
    forms_.erase(found);
}

void Win32ApplicationWindow::Sync()
{
    const bool minimized = application_.Minimized();
    const bool button = application_.TaskbarButtonVisible() || minimized;
    // The forms' windows are hidden and shown here rather than left to the
    // system: not every window manager hides the windows of a minimized
    // owner, nor shows them again when the owner is restored.
    if (minimized) SyncForms();
    if (minimized) {
        if (!IsWindowVisible(window_)) ShowWindow(window_, SW_SHOWMINNOACTIVE);
        else if (!IsIconic(window_)) ShowWindow(window_, SW_MINIMIZE);
    } else {
        if (IsIconic(window_)) ShowWindow(window_, button ? SW_SHOWNOACTIVATE : SW_HIDE);
        const bool shown = IsWindowVisible(window_) != FALSE;
        if (button && !shown) ShowWindow(window_, SW_SHOWNOACTIVATE);
        else if (!button && shown) ShowWindow(window_, SW_HIDE);
        SyncForms();
    }
}

void Win32ApplicationWindow::SyncForms() const
{
    for (Win32FormWindow* form : forms_) form->Sync();
}

void Win32ApplicationWindow::ActivateMainForm() const
{
    for (const Win32FormWindow* form : forms_) {
        if (&form->Form() != application_.MainForm() || !IsWindowVisible(form->Handle())) continue;
        SetForegroundWindow(form->Handle());
        SetActiveWindow(form->Handle());
        return;
    }
}

void Win32ApplicationWindow::ActivateMainFormSoon() const
{
    // Now, and once more when the messages ahead are handled: a window
    // manager that restored or activated this window settles its own focus
    // first, and would otherwise take the activation back from the form.
    ActivateMainForm();
    PostMessageA(window_, ActivateMainFormMessage, 0, 0);
}

bool Win32ApplicationWindow::TakeRequest(const COPYDATASTRUCT& data)
{
    // Checked as any input from outside: the mark, a size, one known line.
    if (data.dwData != Win32SingleInstance::RequestMark || data.lpData == nullptr || data.cbData == 0
        || data.cbData > app::MaxRequestLineBytes)
        return false;
    const auto request =
        app::RequestFromLine(std::string_view(static_cast<const char*>(data.lpData), data.cbData));
    if (!request) return false;
    if (*request == app::Request::Show)
        ShowRequested();
    else if (*request != app::Request::Hello)
        // After the sender has its answer: carrying it out may show a box.
        PostMessageA(window_, RequestMessage, static_cast<WPARAM>(*request), 0);
    return true;
}

LRESULT CALLBACK Win32ApplicationWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32ApplicationWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    self->window_ = window;
    try {
        return self->Receive(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

LRESULT Win32ApplicationWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == Win32SingleInstance::ShowMessage() && message != 0) {
        ShowRequested();
        return 0;
    }
    switch (message) {
    case WM_GETMINMAXINFO: {
        // The window keeps no size at all; only its taskbar button shows.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = POINT{0, 0};
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            application_.Dispatch([this] { application_.Minimize(); });
            return 0;
        case SC_RESTORE:
            application_.Dispatch([this] { application_.Restore(); });
            ActivateMainFormSoon();
            return 0;
        case SC_CLOSE:
            if (controls::TForm* main = application_.MainForm())
                application_.Dispatch([main] { main->Close(); });
            return 0;
        default:
            break;
        }
        break;
    case WM_SIZE:
        // Restored by another way than the system command (a window manager
        // that maps it again): the forms come back with it.
        if (wParam != SIZE_MINIMIZED && application_.Minimized() && !IsIconic(window_)) {
            application_.Dispatch([this] { application_.Restore(); });
            ActivateMainFormSoon();
        }
        break;
    case WM_ACTIVATE:
        // The taskbar button activates this window; the main form takes over.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            ActivateMainFormSoon();
            return 0;
        }
        break;
    case ActivateMainFormMessage:
        ActivateMainForm();
        return 0;
    case WM_COPYDATA:
        return TakeRequest(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
    case RequestMessage:
        Requested(static_cast<app::Request>(wParam));
        return 0;
    case WM_CLOSE:
        if (controls::TForm* main = application_.MainForm()) application_.Dispatch([main] { main->Close(); });
        return 0;
    case WM_QUERYENDSESSION:
        // Nothing is saved at exit, so nothing holds the session up.
        return TRUE;
    case WM_ENDSESSION:
        // Windows is ending: the program halts at once, with its clean-up,
        // before this message returns.
        if (wParam) {
            application_.Dispatch([this] { application_.Terminate(); });
            SessionEnding();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

} // namespace wallturn::ui
