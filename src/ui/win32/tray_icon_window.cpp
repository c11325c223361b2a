#include "ui/win32/tray_icon_window.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "ui/win32/resource_pictures.h"

namespace wallturn::ui {

namespace {
constexpr const char* TrayClass = "WallturnTray";
} // namespace

Win32TrayIconWindow::Win32TrayIconWindow(controls::TTrayIcon& model, controls::TApplication& application)
    : model_(model), application_(application)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = TrayClass;
    RegisterClassA(&windowClass);
    // A top-level window, never shown: message-only windows miss the
    // taskbar's broadcast when it restarts.
    window_ = CreateWindowExA(0, TrayClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    changed_ = model_.Changed.Connect([this] { Sync(); });
    popupRequested_ = model_.PopupRequested.Connect([this] { ShowMenu(); });
    Sync();
}

Win32TrayIconWindow::~Win32TrayIconWindow()
{
    // Leaves the notification area with the program.
    Remove();
    // Cleared before DestroyWindow, so the messages it sends no longer reach this object.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (icon_) DestroyIcon(icon_);
}

NOTIFYICONDATAA Win32TrayIconWindow::Record() const
{
    NOTIFYICONDATAA record{};
    // The first version of the record, which every shell knows.
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window_;
    record.uID = IconId;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = CallbackMessage;
    record.hIcon = icon_;
    // The system's tip holds 63 characters; a longer one is cut.
    const std::size_t length = std::min(model_.Hint().size(), static_cast<std::size_t>(63));
    // A hint of 70 characters keeps its first 63, and the closing zero goes to index 63.
    std::memcpy(record.szTip, model_.Hint().data(), length);
    record.szTip[length] = '\0';
    return record;
}

void Win32TrayIconWindow::Remove()
{
    // Makes a repeated call harmless, such as the destructor's after an earlier Remove.
    if (!added_) return;
    NOTIFYICONDATAA record = Record();
    Shell_NotifyIconA(NIM_DELETE, &record);
    added_ = false;
}

void Win32TrayIconWindow::Sync()
{
    if (icon_) DestroyIcon(icon_);
    const XpmPicture* picture = ResourcePicture(model_.Icon());
    // The notification area's own size, which grows with the system's dpi.
    icon_ = picture ? MakeIcon(*picture, GetSystemMetrics(SM_CXSMICON)) : nullptr;
    NOTIFYICONDATAA record = Record();
    if (model_.Visible()) {
        if (!added_ || !Shell_NotifyIconA(NIM_MODIFY, &record)) Shell_NotifyIconA(NIM_ADD, &record);
        added_ = true;
    } else {
        Remove();
    }
}

void Win32TrayIconWindow::MouseMessage(UINT mouse)
{
    using controls::TrayMouse;
    switch (mouse) {
    // Windows sends a release both before and after WM_LBUTTONDBLCLK, so a double click reaches
    // the model as LeftClick, LeftDoubleClick, LeftClick.
    case WM_LBUTTONUP:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::LeftClick); });
        break;
    case WM_LBUTTONDBLCLK:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::LeftDoubleClick); });
        break;
    case WM_RBUTTONUP:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::RightClick); });
        break;
    default:
        break; // presses, moves and the middle button raise nothing
    }
}

void Win32TrayIconWindow::ShowMenu()
{
    if (!model_.PopupMenu) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    UINT id = 1;
    for (const auto& item : model_.PopupMenu->Items)
        AppendMenuA(menu, MF_STRING, id++, item->Caption.c_str());
    POINT at{};
    GetCursorPos(&at);
    // The menu closes at a click elsewhere only while its owner is the
    // foreground window; the message posted after it lets the next click on
    // the icon open it again instead of being taken by the closing menu.
    const HWND before = GetForegroundWindow();
    SetForegroundWindow(window_);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
    PostMessageA(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // The owner only borrowed the foreground: the click that closed the menu
    // is the menu's, and the window the user clicked into is not made active
    // by it (not under Wine, at least), so the keys would go to this hidden
    // window. The window that had the foreground before gets it back, unless
    // another took it.
    if (GetForegroundWindow() == window_ && before != nullptr && before != window_) SetForegroundWindow(before);
    if (chosen != 0) PostMessageA(window_, MenuChoiceMessage, chosen - 1, 0);
}

void Win32TrayIconWindow::Choose(WPARAM index)
{
    application_.Dispatch([this, index] {
        // The entries may have changed since the menu was drawn.
        if (model_.PopupMenu && index < model_.PopupMenu->Items.size()) model_.PopupMenu->Items[index]->Click();
    });
}

LRESULT CALLBACK Win32TrayIconWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Win32TrayIconWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr) {
        try {
            if (message == CallbackMessage && wParam == IconId) {
                self->MouseMessage(static_cast<UINT>(lParam));
                return 0;
            }
            if (message == MenuChoiceMessage) {
                self->Choose(wParam);
                return 0;
            }
            if (message == self->taskbarCreated_ && self->taskbarCreated_ != 0) {
                // A new taskbar knows no icons: add it again.
                self->added_ = false;
                self->Sync();
                return 0;
            }
        } catch (...) {
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace wallturn::ui
