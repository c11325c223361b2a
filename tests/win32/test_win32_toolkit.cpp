// The Win32 toolkit: the settings of its boxes and dialog, and its timers
// on the thread's message loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ui/win32/win32_toolkit.h"

namespace {

using wallturn::controls::MessageBoxRequest;
using wallturn::controls::MessageIcon;
using wallturn::ui::Win32Toolkit;

// Checks the flags and filter text the toolkit hands to the system's boxes, then runs real timers
// on this thread's queue. The timer tests create a handle with a callback, start it and let
// RunMessagesUntil dispatch messages, since the callbacks run only while messages are being
// delivered.
TEST(Win32Toolkit, ErrorBoxHasTheStopIconAndOneOkButtonAndIsTaskModal)
{
    const UINT style = Win32Toolkit::MessageBoxStyle(MessageBoxRequest{"Wallturn", "x.", MessageIcon::Error});
    EXPECT_EQ(style & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_EQ(style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(style & MB_MODEMASK, static_cast<UINT>(MB_TASKMODAL));
}

TEST(Win32Toolkit, OpenDialogFilterIsTheOneBitmapEntry)
{
    const std::string filter = Win32Toolkit::DialogFilter({"Windows Bitmaps", "*.BMP", "*.BMP"});
    // The length is given because a plain C string would end at the first null: 15 characters, a
    // null, 5 characters and two closing nulls make 23.
    EXPECT_EQ(filter, std::string("Windows Bitmaps\0*.BMP\0\0", 23));
}

// Runs the thread's messages until `done` or a generous limit; the limit
// only keeps a broken timer from hanging the run.
template <typename Done>
void RunMessagesUntil(Done done)
{
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero.
    while (!done() && GetTickCount() - start < 10000) {
        // Wakes after at most 50 ms without messages, so that the condition and the limit are
        // looked at again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

TEST(Win32Toolkit, TimerFiresOnTheMessageLoopUntilStopped)
{
    Win32Toolkit toolkit;
    int fired = 0;
    const std::unique_ptr<wallturn::controls::TimerHandle> timer = toolkit.CreateTimer([&] { ++fired; });
    timer->Start(10);
    RunMessagesUntil([&] { return fired >= 2; });
    EXPECT_GE(fired, 2);
    timer->Stop();
    const int stoppedAt = fired;
    int other = 0;
    // The second timer proves that the loop kept running: its three ticks give the stopped one
    // time to fire again if it still could.
    const std::unique_ptr<wallturn::controls::TimerHandle> probe = toolkit.CreateTimer([&] { ++other; });
    probe->Start(10);
    RunMessagesUntil([&] { return other >= 3; });
    EXPECT_EQ(fired, stoppedAt);
}

TEST(Win32Toolkit, FailingTimerHandlerDoesNotEndTheLoop)
{
    Win32Toolkit toolkit;
    int fired = 0;
    const std::unique_ptr<wallturn::controls::TimerHandle> timer = toolkit.CreateTimer([&] {
        // Counted before the throw, so reaching two shows that the loop and the timer both
        // survived the first exception.
        ++fired;
        throw std::runtime_error("tick failed");
    });
    timer->Start(10);
    RunMessagesUntil([&] { return fired >= 2; });
    EXPECT_GE(fired, 2);
}

} // namespace
