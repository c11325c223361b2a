#pragma once
// The control layer's toolkit on Win32: MessageBeep, MessageBoxA, the
// common open dialog, SetTimer and calls posted to the GUI thread (through
// PostMessage). The boxes and the dialog run the system's own modal loops,
// which go on dispatching the timers', the posted calls' and the tray
// icon's messages.
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "controls/toolkit.h"

namespace wallturn::ui {

class Win32Toolkit : public controls::Toolkit {
public:
    Win32Toolkit();
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    void Beep() override;
    void ShowMessageBox(const controls::MessageBoxRequest& request) override;
    std::optional<std::string> RunOpenDialog(const controls::OpenDialogRequest& request) override;
    std::unique_ptr<controls::TimerHandle> CreateTimer(std::function<void()> onFire) override;
    void PostToGuiThread(std::function<void()> call) override;
    controls::ScreenSize PrimaryScreenSize() override;

    // The window that owns the open dialog (the application window).
    void SetDialogOwner(HWND owner) { dialogOwner_ = owner; }

    // The settings the box and the dialog are shown with, apart from
    // showing them, so that tests can check them.
    static UINT MessageBoxStyle(const controls::MessageBoxRequest& request);
    // The filter in the dialog's form: name, NUL, pattern, NUL, NUL.
    static std::string DialogFilter(const controls::OpenDialogRequest& request);
    // Where the open dialog's frame of `size` goes: centred across the
    // screen with a third of the free height above it, then moved as far as
    // needed to lie inside the work area (the screen less the taskbar).
    static POINT OpenDialogPlace(SIZE size, const RECT& screen, const RECT& workArea);

    int BeepCount() const { return beeps_; }

private:
    friend class Win32TimerHandle;
    static LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the oldest call posted (on the GUI thread).
    void RunPostedCall();

    // The hidden window of the timers and of the posted calls; made on the
    // GUI thread, so that its messages are that thread's.
    HWND timerWindow_ = nullptr;
    HWND dialogOwner_ = nullptr;
    UINT_PTR nextTimerId_ = 1;
    std::map<UINT_PTR, std::function<void()>> timers_;
    int beeps_ = 0;

    // Shared with the threads that post: the calls not yet run, and whether
    // a message to run them is on its way.
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    bool postedMessageQueued_ = false;
};

} // namespace wallturn::ui
