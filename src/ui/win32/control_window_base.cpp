#include "ui/win32/control_window_base.h"

#include <algorithm>

namespace wallturn::ui {

namespace {

constexpr const char* ViewProperty = "WallturnControl";
constexpr const char* ProcProperty = "WallturnProc";

bool IsFormKey(WPARAM key)
{
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

// The characters those keys type; the form has handled the keys already,
// and an edit box would beep at them.
bool IsFormKeyChar(WPARAM ch)
{
    return ch == '\t' || ch == '\r' || ch == '\n' || ch == 0x1B;
}

bool ModifiersDown()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0;
}

} // namespace

Win32ControlWindow::Win32ControlWindow(controls::TControl& model, controls::TApplication& application,
                                       DpiScale scale)
    : application_(application), scale_(scale), model_(model)
{
}

Win32ControlWindow::~Win32ControlWindow()
{
    for (const auto& [window, original] : subclassed_) {
        if (!IsWindow(window)) continue;
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(window, ViewProperty);
        RemovePropA(window, ProcProperty);
    }
}

std::vector<HWND> Win32ControlWindow::FocusWindows() const
{
    return {window_};
}

bool Win32ControlWindow::Holds(HWND window) const
{
    const std::vector<HWND> windows = FocusWindows();
    return window != nullptr && (window == window_ || std::find(windows.begin(), windows.end(), window) != windows.end());
}

bool Win32ControlWindow::Command(HWND, UINT)
{
    return false;
}

bool Win32ControlWindow::DrawItem(const DRAWITEMSTRUCT&)
{
    return false;
}

HWND Win32ControlWindow::CreateChild(const char* windowClass, const char* text, DWORD style, DWORD exStyle,
                                     HWND parent, HFONT font)
{
    const RECT b = ScreenBounds();
    HWND window = CreateWindowExA(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, b.left, b.top,
                                  b.right - b.left, b.bottom - b.top, parent, nullptr, GetModuleHandleA(nullptr), this);
    if (window != nullptr && font != nullptr) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

HWND Win32ControlWindow::CreateMain(const char* windowClass, const char* text, DWORD style, DWORD exStyle,
                                    HWND parent, HFONT font)
{
    window_ = CreateChild(windowClass, text, style, exStyle, parent, font);
    changed_ = model_.Changed.Connect([this] { Sync(); });
    return window_;
}

void Win32ControlWindow::Sync()
{
    SyncGeometry();
    SyncContent();
}

RECT Win32ControlWindow::ScreenBounds() const
{
    return scale_.Rect(model_.BoundsRect());
}

void Win32ControlWindow::SyncGeometry()
{
    const RECT b = ScreenBounds();
    SetWindowPos(window_, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32ControlWindow::Run(const std::function<void()>& input) const
{
    application_.Dispatch(input);
}

void Win32ControlWindow::ConnectInput(FormInput& input)
{
    input_ = &input;
    for (HWND window : FocusWindows()) Subclass(window);
}

void Win32ControlWindow::FocusWindowsChanged()
{
    if (input_ == nullptr) return;
    for (HWND window : FocusWindows()) Subclass(window);
}

void Win32ControlWindow::GiveBack(HWND window)
{
    const auto found = std::find_if(subclassed_.begin(), subclassed_.end(),
                                    [window](const auto& entry) { return entry.first == window; });
    if (found == subclassed_.end()) return;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
    RemovePropA(window, ViewProperty);
    RemovePropA(window, ProcProperty);
    subclassed_.erase(found);
}

void Win32ControlWindow::Subclass(HWND window)
{
    if (window == nullptr || GetPropA(window, ViewProperty) != nullptr) return;
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetPropA(window, ViewProperty, this);
    SetPropA(window, ProcProperty, reinterpret_cast<HANDLE>(original));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InputProc));
    subclassed_.emplace_back(window, original);
}

LRESULT CALLBACK Win32ControlWindow::InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* view = static_cast<Win32ControlWindow*>(GetPropA(window, ViewProperty));
    const auto original = reinterpret_cast<WNDPROC>(GetPropA(window, ProcProperty));
    if (original == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    if (view != nullptr && view->input_ != nullptr) {
        try {
            switch (message) {
            case WM_KEYDOWN:
                if (IsFormKey(wParam) && !ModifiersDown()) {
                    view->input_->FormKey(*view, wParam);
                    return 0;
                }
                if (view->FilterKey(wParam)) return 0;
                break;
            case WM_CHAR:
                if (IsFormKeyChar(wParam)) return 0;
                if (view->FilterChar(wParam)) return 0;
                break;
            case WM_SYSCHAR:
                if (view->input_->AccessKey(wParam)) return 0;
                break;
            case WM_SETFOCUS: {
                const LRESULT result = CallWindowProcA(original, window, message, wParam, lParam);
                view->input_->FocusArrived(*view);
                return result;
            }
            default:
                break;
            }
        } catch (...) {
            // Input reaches the model through Dispatch; nothing may unwind
            // into the system's dispatcher all the same.
            return 0;
        }
    }
    return CallWindowProcA(original, window, message, wParam, lParam);
}

} // namespace wallturn::ui
