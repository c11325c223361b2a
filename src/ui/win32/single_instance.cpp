#include "ui/win32/single_instance.h"

#include <utility>

namespace wallturn::ui {

Win32SingleInstance::Win32SingleInstance(std::string mutexName, std::string windowClass)
    : mutexName_(std::move(mutexName)), windowClass_(std::move(windowClass))
{
}

Win32SingleInstance::~Win32SingleInstance()
{
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

UINT Win32SingleInstance::ShowMessage()
{
    static const UINT message = RegisterWindowMessageA("Wallturn.ShowOptions");
    return message;
}

Win32SingleInstance::Sent Win32SingleInstance::Send(const std::string& windowClass, app::Request request, UINT waitMs)
{
    HWND running = FindWindowA(windowClass.c_str(), nullptr);
    if (running == nullptr) return Sent::NotRunning;
    const std::string line = app::RequestLine(request);
    COPYDATASTRUCT data{};
    data.dwData = RequestMark;
    data.cbData = static_cast<DWORD>(line.size());
    data.lpData = const_cast<char*>(line.data());
    DWORD_PTR taken = FALSE;
    if (SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, waitMs,
                            &taken)
            == 0
        || taken != TRUE)
        return Sent::Unreachable;
    return Sent::Taken;
}

Win32SingleInstance::Role Win32SingleInstance::Claim(DWORD waitMs, bool show)
{
    if (mutex_ != nullptr) return Role::First;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName_.c_str());
    const DWORD error = GetLastError();
    if (mutex != nullptr && error != ERROR_ALREADY_EXISTS) {
        mutex_ = mutex;
        return Role::First;
    }
    if (mutex != nullptr) CloseHandle(mutex);
    // A name held by an object of another kind, or one this user may not
    // open, is no running Wallturn: start rather than refuse to.
    if (mutex == nullptr && error != ERROR_ACCESS_DENIED) return Role::First;

    if (!show) return Role::Second;
    // The running one may still be starting: its window comes once its
    // start-up has run.
    const DWORD started = GetTickCount();
    for (;;) {
        if (HWND running = FindWindowA(windowClass_.c_str(), nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(running, &process);
            // The running program may take the foreground for its window:
            // this start is the user's doing.
            AllowSetForegroundWindow(process);
            PostMessageA(running, ShowMessage(), 0, 0);
            return Role::Second;
        }
        if (GetTickCount() - started >= waitMs) return Role::Second;
        Sleep(50);
    }
}

} // namespace wallturn::ui
