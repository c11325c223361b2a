#pragma once
// The tray icon on Shell_NotifyIconA: the model's icon and tip, added while
// the model is visible, on a hidden window of its own that receives the
// icon's mouse reports and the taskbar's restart (after which the icon is
// added again). Whether the system took the icon is not examined.
#include <windows.h>

#include "controls/application.h"
#include "controls/tray_icon.h"

namespace wallturn::ui {

class Win32TrayIconWindow {
public:
    Win32TrayIconWindow(controls::TTrayIcon& model, controls::TApplication& application);
    ~Win32TrayIconWindow();
    Win32TrayIconWindow(const Win32TrayIconWindow&) = delete;
    Win32TrayIconWindow& operator=(const Win32TrayIconWindow&) = delete;

    static constexpr UINT CallbackMessage = WM_APP + 1;
    static constexpr UINT IconId = 1;
    // Posted to the icon's window with the index of the menu entry chosen,
    // so that the entry runs once the menu's own loop has ended.
    static constexpr UINT MenuChoiceMessage = WM_APP + 2;

    HWND Handle() const { return window_; }
    bool Added() const { return added_; }
    // The notification record the icon is added with.
    NOTIFYICONDATAA Record() const;
    // What the system reports of the mouse over the icon (the mouse message
    // in the callback's lParam); public so tests can click.
    void MouseMessage(UINT mouse);
    // Takes the icon out of the notification area now, as destroying the
    // window does; for an end of the session, which may leave no time for that.
    void Remove();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Sync();
    void ShowMenu();
    void Choose(WPARAM index);

    controls::TTrayIcon& model_;
    controls::TApplication& application_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    UINT taskbarCreated_ = 0;
    bool added_ = false;
    controls::Signal<>::Connection changed_;
    controls::Signal<>::Connection popupRequested_;
};

} // namespace wallturn::ui
