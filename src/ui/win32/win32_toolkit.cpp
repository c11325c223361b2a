#include "ui/win32/win32_toolkit.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace wallturn::ui {

namespace {

constexpr const char* TimerWindowClass = "WallturnTimers";
// Tells the timers' window that calls have been posted. A number of its
// own, apart from those the program's windows take.
constexpr UINT PostedCallsMessage = WM_APP + 4;
// The system's limit for the path the dialog returns, as the program asks for it.
constexpr std::size_t DialogPathChars = 260;

UINT IconStyle(controls::MessageIcon icon)
{
    switch (icon) {
    case controls::MessageIcon::Information: return MB_ICONINFORMATION;
    case controls::MessageIcon::Warning: return MB_ICONWARNING;
    case controls::MessageIcon::Error: return MB_ICONSTOP;
    case controls::MessageIcon::None: break;
    }
    return 0;
}

// The window that was active when a modal box or dialog opened gets the
// activation back when it closes: left to itself, the system activates the
// box's owner (the hidden application window) or another program.
class ActivationKeeper {
public:
    ActivationKeeper() : before_(GetActiveWindow()) {}
    ~ActivationKeeper()
    {
        if (before_ == nullptr || !IsWindow(before_) || !IsWindowVisible(before_)) return;
        SetForegroundWindow(before_);
        SetActiveWindow(before_);
    }
    ActivationKeeper(const ActivationKeeper&) = delete;
    ActivationKeeper& operator=(const ActivationKeeper&) = delete;

private:
    HWND before_;
};

// The explorer-style dialog's hook: only to place the dialog once it is
// built, at its final size.
UINT_PTR CALLBACK PlaceOpenDialog(HWND child, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != CDN_INITDONE) return 0;
    HWND dialog = GetParent(child);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT workArea = screen;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const POINT place =
        Win32Toolkit::OpenDialogPlace(SIZE{frame.right - frame.left, frame.bottom - frame.top}, screen, workArea);
    SetWindowPos(dialog, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

int KeptWithin(int start, int length, int low, int high)
{
    // A frame larger than the room starts at the room's start edge, so its
    // title bar stays reachable.
    return std::max(low, std::min(start, high - length));
}

} // namespace

// One SetTimer id on the toolkit's hidden window; WM_TIMER runs the handler.
class Win32TimerHandle final : public controls::TimerHandle {
public:
    Win32TimerHandle(Win32Toolkit& toolkit, std::function<void()> onFire) : toolkit_(toolkit), id_(toolkit.nextTimerId_++)
    {
        toolkit_.timers_[id_] = std::move(onFire);
    }
    ~Win32TimerHandle() override
    {
        Stop();
        toolkit_.timers_.erase(id_);
    }
    Win32TimerHandle(const Win32TimerHandle&) = delete;
    Win32TimerHandle& operator=(const Win32TimerHandle&) = delete;

    void Start(int intervalMs) override
    {
        // SetTimer on a running id starts its count afresh.
        SetTimer(toolkit_.timerWindow_, id_, static_cast<UINT>(intervalMs > 0 ? intervalMs : 1), nullptr);
    }
    void Stop() override { KillTimer(toolkit_.timerWindow_, id_); }

private:
    Win32Toolkit& toolkit_;
    UINT_PTR id_;
};

Win32Toolkit::Win32Toolkit()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TimerWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = TimerWindowClass;
    RegisterClassA(&windowClass); // fails harmlessly when registered before
    timerWindow_ = CreateWindowExA(0, TimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    SetWindowLongPtrA(timerWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Toolkit::~Win32Toolkit()
{
    if (timerWindow_) {
        SetWindowLongPtrA(timerWindow_, GWLP_USERDATA, 0);
        DestroyWindow(timerWindow_);
    }
}

LRESULT CALLBACK Win32Toolkit::TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        auto* toolkit = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (toolkit == nullptr) return 0;
        const auto found = toolkit->timers_.find(static_cast<UINT_PTR>(wParam));
        if (found == toolkit->timers_.end()) return 0;
        // A copy: the handler may stop and delete its own timer.
        const std::function<void()> onFire = found->second;
        // Handlers reach the timer through the application's guard; still, no
        // exception may unwind into the system's dispatcher.
        try {
            if (onFire) onFire();
        } catch (...) {
        }
        return 0;
    }
    if (message == PostedCallsMessage) {
        auto* toolkit = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (toolkit != nullptr) toolkit->RunPostedCall();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

controls::ScreenSize Win32Toolkit::PrimaryScreenSize()
{
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Toolkit::PostToGuiThread(std::function<void()> call)
{
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(call));
    // One message on its way is enough: each one runs the oldest call and
    // sends the next. Should posting fail (a full queue), the next call
    // tries again.
    if (!postedMessageQueued_) postedMessageQueued_ = PostMessageA(timerWindow_, PostedCallsMessage, 0, 0) != 0;
}

void Win32Toolkit::RunPostedCall()
{
    std::function<void()> call;
    {
        const std::lock_guard lock(postedMutex_);
        if (posted_.empty()) {
            postedMessageQueued_ = false;
            return;
        }
        call = std::move(posted_.front());
        posted_.pop_front();
        // Sent before the call runs: a call that opens a modal box leaves
        // the rest to the box's loop.
        postedMessageQueued_ = !posted_.empty() && PostMessageA(timerWindow_, PostedCallsMessage, 0, 0) != 0;
    }
    // No exception may unwind into the system's dispatcher.
    try {
        call();
    } catch (...) {
    }
}

void Win32Toolkit::Beep()
{
    ++beeps_;
    MessageBeep(MB_OK);
}

UINT Win32Toolkit::MessageBoxStyle(const controls::MessageBoxRequest& request)
{
    // Task-modal: every window of the program is disabled while it is open.
    return MB_OK | IconStyle(request.icon) | MB_TASKMODAL | MB_SETFOREGROUND;
}

void Win32Toolkit::ShowMessageBox(const controls::MessageBoxRequest& request)
{
    const ActivationKeeper activation;
    MessageBoxA(nullptr, request.text.c_str(), request.caption.c_str(), MessageBoxStyle(request));
}

std::string Win32Toolkit::DialogFilter(const controls::OpenDialogRequest& request)
{
    std::string filter;
    const auto add = [&filter](const std::string& name, const std::string& pattern) {
        filter += name;
        filter.push_back('\0');
        filter += pattern;
        filter.push_back('\0');
    };
    add(request.filterName, request.filterPattern);
    for (const controls::OpenDialogFilter& more : request.moreFilters) add(more.name, more.pattern);
    filter.push_back('\0');
    return filter;
}

POINT Win32Toolkit::OpenDialogPlace(SIZE size, const RECT& screen, const RECT& workArea)
{
    const int left = screen.left + (screen.right - screen.left - size.cx) / 2;
    const int top = screen.top + (screen.bottom - screen.top - size.cy) / 3;
    return POINT{KeptWithin(left, size.cx, workArea.left, workArea.right),
                 KeptWithin(top, size.cy, workArea.top, workArea.bottom)};
}

std::optional<std::string> Win32Toolkit::RunOpenDialog(const controls::OpenDialogRequest& request)
{
    const std::string filter = DialogFilter(request);
    std::vector<char> path(DialogPathChars, '\0');
    // An initial name that does not fit is left out rather than cut.
    if (request.initialFileName.size() < path.size())
        std::copy(request.initialFileName.begin(), request.initialFileName.end(), path.begin());

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = dialogOwner_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    if (!request.initialFolder.empty()) dialog.lpstrInitialDir = request.initialFolder.c_str();
    // Neither the file nor its path has to exist, and the read-only box is
    // shown. The default extension is the control layer's to add. The hook
    // only places the dialog; with it the dialog stays resizable only when
    // asked to. The process's current directory stays as it is.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    dialog.lpfnHook = PlaceOpenDialog;
    const ActivationKeeper activation;
    if (!GetOpenFileNameA(&dialog)) return std::nullopt;
    const std::string chosen(path.data());
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

std::unique_ptr<controls::TimerHandle> Win32Toolkit::CreateTimer(std::function<void()> onFire)
{
    return std::make_unique<Win32TimerHandle>(*this, std::move(onFire));
}

} // namespace wallturn::ui
