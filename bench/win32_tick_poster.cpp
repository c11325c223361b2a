// Delivers rotation ticks to a running wallturn.exe without waiting a minute
// for each: posts the message its one-minute timer would post, to the
// program's timer window, COUNT times, INTERVAL_MS apart. Used by
// bench/startup_large.py --wine to time a tick of the real program.
//
//   win32_tick_poster COUNT INTERVAL_MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The program's timer window and the id of its first timer, the rotation's.
constexpr const char* TimerWindowClass = "WallturnTimers";
constexpr WPARAM RotationTimerId = 1;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: win32_tick_poster COUNT INTERVAL_MS\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const DWORD interval = static_cast<DWORD>(std::atoi(argv[2]));
    HWND timers = FindWindowExA(HWND_MESSAGE, nullptr, TimerWindowClass, nullptr);
    if (timers == nullptr) {
        std::fprintf(stderr, "win32_tick_poster: wallturn.exe is not running\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        if (!PostMessageA(timers, WM_TIMER, RotationTimerId, 0)) return 1;
        Sleep(interval);
    }
    return 0;
}
