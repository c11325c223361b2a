/*
 * Puts an edit box and a spin box on the system's EDIT control and keeps each in step with its
 * model. What the user types arrives as EN_CHANGE in Command, which passes the box's whole text to
 * the model; SyncContent carries the model's text back, with puttingText_ raised so that this
 * write is not taken for typing. The spin box adds two small child windows as arrows, whose window
 * procedure turns mouse messages into ArrowPressed and ArrowReleased. RegisterArrowClass has to
 * run before the first spin box is built, as its arrows are created by class name.
 */
#include <string>

#include "controls/form.h"
#include "ui/win32/control_window_kinds.h"

namespace wallturn::ui {

namespace {

constexpr const char* ArrowClass = "WallturnSpinArrow";

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    // One character more than the length, for the terminator GetWindowTextA writes; an empty box
    // still gets a buffer of 1. The count it returns leaves the terminator out, so the resize
    // below drops it.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// Only a different text is put in, so the caret stays where the user left
// it when the model merely confirms what the box shows.
void ShowText(HWND window, const std::string& text, bool& putting)
{
    if (WindowText(window) == text) return;
    // SetWindowTextA sends EN_CHANGE before it returns, so the flag has to be up around the call
    // for Command to see it.
    putting = true;
    SetWindowTextA(window, text.c_str());
    putting = false;
}

// Null until WM_NCCREATE has stored the pointer, hence the tests in ArrowProc.
SpinEditWindow* SpinOf(HWND arrow)
{
    return reinterpret_cast<SpinEditWindow*>(GetWindowLongPtrA(arrow, GWLP_USERDATA));
}

LRESULT CALLBACK ArrowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An exception must not leave a window procedure into the system code that called it.
    try {
        switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The creation parameter is the SpinEditWindow that made the arrow. DefWindowProcA
            // still has to answer this message, or the creation would be given up.
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second press of a quick pair comes as a double click; taken as a
        // press too, it is not lost.
        case WM_LBUTTONDBLCLK:
            if (SpinEditWindow* spin = SpinOf(window)) spin->ArrowPressed(spin->Arrow(true) == window);
            return 0;
        case WM_LBUTTONUP:
            // Giving up the capture sends WM_CAPTURECHANGED, so a release and a capture lost to
            // another window both end the press there.
            if (GetCapture() == window) ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            InvalidateRect(window, nullptr, FALSE);
            if (SpinEditWindow* spin = SpinOf(window)) spin->ArrowReleased();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT area;
            GetClientRect(window, &area);
            const SpinEditWindow* spin = SpinOf(window);
            UINT state = spin != nullptr && spin->Arrow(true) == window ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
            if (GetCapture() == window) state |= DFCS_PUSHED;
            DrawFrameControl(dc, &area, DFC_SCROLL, state);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

void RegisterArrowClass()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ArrowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ArrowClass;
    windowClass.style = CS_DBLCLKS;
    RegisterClassA(&windowClass);
}

// ---- EditWindow -------------------------------------------------------------

EditWindow::EditWindow(controls::TEdit& model, controls::TApplication& application, HWND parent, HFONT font,
                       DpiScale scale)
    : Win32ControlWindow(model, application, scale), edit_(model)
{
    CreateMain("EDIT", model.Text().c_str(), WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL | ES_LEFT,
               WS_EX_CLIENTEDGE, parent, font);
}

bool EditWindow::Command(HWND, UINT code)
{
    // EN_CHANGE also follows SetWindowTextA; only the user's changes
    // (typing, deleting, cutting, pasting) are edits of the model.
    if (code != EN_CHANGE || puttingText_) return code == EN_CHANGE;
    const std::string text = WindowText(Handle());
    Run([this, text] { edit_.UserEdit(text); });
    return true;
}

void EditWindow::SyncContent()
{
    ShowText(Handle(), edit_.Text(), puttingText_);
}

// ---- SpinEditWindow ---------------------------------------------------------

SpinEditWindow::SpinEditWindow(controls::TSpinEdit& model, controls::TApplication& application, HWND parent,
                               HFONT font, DpiScale scale)
    : Win32ControlWindow(model, application, scale), spin_(model)
{
    HWND edit = CreateMain("EDIT", model.Text().c_str(),
                           WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | ES_AUTOHSCROLL | ES_LEFT,
                           WS_EX_CLIENTEDGE, parent, font);
    // The right margin is the high word; it keeps the text from running under the arrows.
    SendMessageA(edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, scale_(ArrowWidth)));
    for (HWND* arrow : {&up_, &down_})
        *arrow = CreateWindowExA(0, ArrowClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, edit, nullptr,
                                 GetModuleHandleA(nullptr), this);
}

bool SpinEditWindow::Command(HWND, UINT code)
{
    // The box's own write is reported as handled without reaching the model; other codes return
    // false.
    if (code != EN_CHANGE || puttingText_) return code == EN_CHANGE;
    const std::string text = WindowText(Handle());
    Run([this, text] { spin_.UserEdit(text); });
    return true;
}

void SpinEditWindow::SyncContent()
{
    ShowText(Handle(), spin_.Text(), puttingText_);
}

void SpinEditWindow::SyncGeometry()
{
    // The base goes first, because the arrows are placed from the client area the box has
    // afterwards.
    Win32ControlWindow::SyncGeometry();
    // The arrows sit inside the box's frame, one above the other.
    RECT inner;
    GetClientRect(Handle(), &inner);
    const int height = inner.bottom - inner.top;
    const int width = scale_(ArrowWidth);
    const int left = inner.right - width;
    SetWindowPos(up_, nullptr, left, 0, width, height / 2, SWP_NOZORDER | SWP_NOACTIVATE);
    // The lower arrow takes the odd pixel: a height of 21 gives 10 above and 11 below.
    SetWindowPos(down_, nullptr, left, height / 2, width, height - height / 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool SpinEditWindow::FilterKey(WPARAM key)
{
    if (key != VK_UP && key != VK_DOWN) return false;
    Run([this, up = key == VK_UP] { up ? spin_.StepUp() : spin_.StepDown(); });
    return true;
}

bool SpinEditWindow::FilterChar(WPARAM ch)
{
    bool accepted = false;
    Run([&] { accepted = spin_.KeyPress(static_cast<char32_t>(static_cast<unsigned char>(ch))); });
    // True means the model refused the character; it also stays true if the call never set the
    // result.
    return !accepted;
}

void SpinEditWindow::ArrowPressed(bool up)
{
    bool pressed = false;
    Run([&] {
        pressed = spin_.ArrowMouseDown(up, [] {
            // GetAsyncKeyState reads the physical buttons, so with swapped buttons the main one is
            // VK_RBUTTON. The high bit is set while it is down.
            return (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
        });
    });
    // Without a capture no WM_CAPTURECHANGED follows, so a press the model turned down brings no
    // ArrowReleased.
    if (!pressed) return;
    // The release comes to the arrow wherever the mouse goes meanwhile.
    HWND arrow = Arrow(up);
    SetCapture(arrow);
    // WM_PAINT draws the arrow pushed while it holds the capture, so taking the capture calls for
    // a redraw.
    InvalidateRect(arrow, nullptr, FALSE);
}

void SpinEditWindow::ArrowReleased()
{
    Run([this] { spin_.ArrowReleased(); });
}

} // namespace wallturn::ui
