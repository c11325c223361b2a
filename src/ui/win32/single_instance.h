#pragma once
// One Wallturn per user session on Windows: the first start holds a named
// mutex for as long as it runs; a later start finds it held, asks the
// running program to bring its options window back (a message to its
// application window) and ends. The command line's other requests (--next,
// ...) reach the same window as a request line in WM_COPYDATA, which only
// windows of the same desktop, and so of the same user's session, can send. The mutex goes with the process that holds
// it, however that process ends, so a crash never locks the next start out.
#include <windows.h>

#include <string>

#include "app/command_line.h"

namespace wallturn::ui {

class Win32SingleInstance {
public:
    enum class Role { First, Second };

    // `mutexName` names the claim in the session's namespace; `windowClass`
    // is the class of the window that receives the request to show.
    Win32SingleInstance(std::string mutexName, std::string windowClass);
    ~Win32SingleInstance();
    Win32SingleInstance(const Win32SingleInstance&) = delete;
    Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

    // First: this process holds the claim now. Second: another one holds it
    // and has been asked to show its window (waiting up to `waitMs` for
    // that window to exist, as the other one may be starting too).
    // With `show` false (--hidden), the running program is asked nothing.
    Role Claim(DWORD waitMs = 5000, bool show = true);

    // Hands `request` to the running program's window: Taken once it took
    // it, NotRunning with no such window, Unreachable when it did not answer
    // within `waitMs` or refused the line.
    enum class Sent { Taken, NotRunning, Unreachable };
    static Sent Send(const std::string& windowClass, app::Request request, UINT waitMs = 3000);
    // WM_COPYDATA's dwData for a request line.
    static constexpr ULONG_PTR RequestMark = 0x57545251;

    // The registered message the running program's window receives.
    static UINT ShowMessage();
    static constexpr const char* ProgramMutexName = "Local\\Wallturn.SingleInstance";

private:
    std::string mutexName_;
    std::string windowClass_;
    HANDLE mutex_ = nullptr;
};

} // namespace wallturn::ui
