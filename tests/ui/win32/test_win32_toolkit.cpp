// The Win32 toolkit: the settings of its boxes and dialog, its timers on
// the thread's message loop, and the calls other threads post to it, also
// through a thread inbox.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controls/thread_inbox.h"
#include "ui/win32/win32_toolkit.h"

namespace {

using wallturn::controls::MessageBoxRequest;
using wallturn::controls::MessageIcon;
using wallturn::controls::TThreadInbox;
using wallturn::ui::Win32Toolkit;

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
    EXPECT_EQ(filter, std::string("Windows Bitmaps\0*.BMP\0\0", 23));
}

TEST(Win32Toolkit, OpenDialogFilterListsTheFurtherEntriesInOrder)
{
    const wallturn::controls::OpenDialogRequest request{
        "Windows Bitmaps", "*.BMP", "*.BMP", "", {{"All pictures", "*.BMP;*.JPG"}, {"Photos", "*.JPEG"}}};
    EXPECT_EQ(Win32Toolkit::DialogFilter(request),
              std::string("Windows Bitmaps\0*.BMP\0All pictures\0*.BMP;*.JPG\0Photos\0*.JPEG\0\0", 62));
}

// Runs the thread's messages until `done` or a generous limit; the limit
// only keeps a broken timer from hanging the run.
template <typename Done>
void RunMessagesUntil(Done done)
{
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < 10000) {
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
        ++fired;
        throw std::runtime_error("tick failed");
    });
    timer->Start(10);
    RunMessagesUntil([&] { return fired >= 2; });
    EXPECT_GE(fired, 2);
}

TEST(Win32Toolkit, CallsPostedFromAnotherThreadRunOnTheGuiThreadInOrder)
{
    Win32Toolkit toolkit;
    std::vector<int> ran;
    std::set<DWORD> threads;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            toolkit.PostToGuiThread([&ran, &threads, i] {
                ran.push_back(i);
                threads.insert(GetCurrentThreadId());
            });
    });
    poster.join();
    EXPECT_TRUE(ran.empty()) << "ran before the message loop turned";
    RunMessagesUntil([&] { return ran.size() >= 100; });
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(threads, std::set<DWORD>{GetCurrentThreadId()});
}

TEST(Win32Toolkit, AFailingPostedCallDoesNotStopTheOthers)
{
    Win32Toolkit toolkit;
    bool after = false;
    toolkit.PostToGuiThread([] { throw std::runtime_error("posted call failed"); });
    toolkit.PostToGuiThread([&] { after = true; });
    RunMessagesUntil([&] { return after; });
    EXPECT_TRUE(after);
}

// Nothing a posted call holds outlives the toolkit, and it never runs.
TEST(Win32Toolkit, CallsStillWaitingWhenItGoesAreDroppedUnrun)
{
    const auto held = std::make_shared<int>(0);
    bool ran = false;
    {
        Win32Toolkit toolkit;
        std::thread([&toolkit, &ran, held] { toolkit.PostToGuiThread([&ran, held] { ran = true; }); }).join();
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1);
}

// A modal box runs a message loop of its own inside the call that opened
// it: the calls posted after that one run in it, in their order.
TEST(Win32Toolkit, CallsPostedAfterOneThatRunsAModalLoopRunInThatLoop)
{
    Win32Toolkit toolkit;
    std::vector<int> ran;
    bool laterRanInside = false;
    toolkit.PostToGuiThread([&] {
        ran.push_back(0);
        RunMessagesUntil([&] { return ran.size() == 3; });
        laterRanInside = ran.size() == 3;
    });
    toolkit.PostToGuiThread([&] { ran.push_back(1); });
    std::thread([&] { toolkit.PostToGuiThread([&] { ran.push_back(2); }); }).join();
    RunMessagesUntil([&] { return ran.size() == 3; });
    EXPECT_TRUE(laterRanInside);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// The inbox crosses through the toolkit's posted calls: a task from another
// thread runs on the message loop while the inbox lives, and one posted
// before the inbox went never runs, though the loop comes to it after.
TEST(Win32Toolkit, AThreadInboxRunsTasksOnTheMessageLoopWhileItLives)
{
    Win32Toolkit toolkit;
    std::vector<DWORD> ranOn;
    {
        const TThreadInbox inbox(toolkit);
        const TThreadInbox::Poster post = inbox.MakePoster();
        std::thread([&] { post([&] { ranOn.push_back(GetCurrentThreadId()); }); }).join();
        RunMessagesUntil([&] { return !ranOn.empty(); });
        EXPECT_EQ(ranOn, std::vector<DWORD>{GetCurrentThreadId()});
    }

    int ranAfterItWent = 0;
    auto gone = std::make_unique<TThreadInbox>(toolkit);
    const TThreadInbox::Poster postToGone = gone->MakePoster();
    std::thread([&] { postToGone([&] { ++ranAfterItWent; }); }).join();
    gone.reset();
    std::thread([&] { postToGone([&] { ++ranAfterItWent; }); }).join();
    int probe = 0;
    const TThreadInbox later(toolkit);
    const TThreadInbox::Poster postLater = later.MakePoster();
    std::thread([&] { postLater([&] { ++probe; }); }).join();
    RunMessagesUntil([&] { return probe > 0; });
    EXPECT_EQ(probe, 1);
    EXPECT_EQ(ranAfterItWent, 0);
}

// The open dialog's place: centred across the screen with a third of the
// free height above it, and never off the work area, down to 800 x 600.
struct PlaceCase {
    const char* label;
    SIZE dialog;
    RECT screen, workArea;
    POINT expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.label; }

class OpenDialogPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OpenDialogPlaces, CentreAcrossWithAThirdAboveAndStayOnScreen)
{
    const POINT place = Win32Toolkit::OpenDialogPlace(GetParam().dialog, GetParam().screen, GetParam().workArea);
    EXPECT_EQ(place.x, GetParam().expected.x);
    EXPECT_EQ(place.y, GetParam().expected.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, OpenDialogPlaces, ::testing::Values(
    PlaceCase{"screen_1280x1024", {563, 418}, {0, 0, 1280, 1024}, {0, 0, 1280, 994}, {358, 202}},
    PlaceCase{"screen_1024x768", {563, 418}, {0, 0, 1024, 768}, {0, 0, 1024, 738}, {230, 116}},
    PlaceCase{"screen_800x600", {563, 418}, {0, 0, 800, 600}, {0, 0, 800, 570}, {118, 60}},
    // Taller than the third allows above a taskbar: moved up to stay whole.
    PlaceCase{"tall_dialog_over_the_taskbar", {563, 560}, {0, 0, 800, 600}, {0, 0, 800, 570}, {118, 10}},
    // Larger than the work area: its top-left corner stays on it.
    PlaceCase{"larger_than_the_work_area", {900, 700}, {0, 0, 800, 600}, {0, 0, 800, 570}, {0, 0}},
    // A taskbar along the top edge.
    PlaceCase{"taskbar_on_top", {563, 418}, {0, 0, 800, 600}, {0, 40, 800, 600}, {118, 60}},
    PlaceCase{"taskbar_on_top_pushes_down", {563, 418}, {0, 0, 800, 500}, {0, 40, 800, 500}, {118, 40}}),
    [](const auto& row) { return std::string(row.param.label); });

// The system's windows of a modal call, found and answered from a timer of
// the thread, which their modal loops go on running. Only this thread's
// windows: other test programs show theirs on the same desktop.
HWND openedDialog = nullptr;
RECT openedDialogFrame{};

struct DialogSearch {
    const char* caption; // null: any
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<DialogSearch*>(data);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    if (search->caption != nullptr && std::string(text) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

HWND ThreadDialog(const char* caption)
{
    DialogSearch search{caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK CancelTheDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = ThreadDialog(nullptr);
    if (dialog == nullptr) return;
    KillTimer(nullptr, timer);
    openedDialog = dialog;
    GetWindowRect(dialog, &openedDialogFrame);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(Win32Toolkit, OpenDialogIsPlacedAndCancelledChangesNothing)
{
    Win32Toolkit toolkit;
    openedDialog = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelTheDialog);
    const std::optional<std::string> chosen = toolkit.RunOpenDialog({"Windows Bitmaps", "*.BMP", "*.BMP"});
    KillTimer(nullptr, timer);
    EXPECT_FALSE(chosen.has_value());
    ASSERT_NE(openedDialog, nullptr);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT workArea = screen;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const POINT expected = Win32Toolkit::OpenDialogPlace(
        SIZE{openedDialogFrame.right - openedDialogFrame.left, openedDialogFrame.bottom - openedDialogFrame.top},
        screen, workArea);
    EXPECT_EQ(openedDialogFrame.left, expected.x);
    EXPECT_EQ(openedDialogFrame.top, expected.y);
}

void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = ThreadDialog("Wallturn");
    if (box == nullptr) return;
    KillTimer(nullptr, timer);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST(Win32Toolkit, WindowActiveBeforeABoxOrTheDialogIsActiveAfterIt)
{
    Win32Toolkit toolkit;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "WallturnToolkitTestWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                  200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    ASSERT_EQ(GetActiveWindow(), window);

    const UINT_PTR boxTimer = SetTimer(nullptr, 0, 50, AnswerTheBox);
    toolkit.ShowMessageBox(MessageBoxRequest{"Wallturn", "x.", MessageIcon::Error});
    KillTimer(nullptr, boxTimer);
    EXPECT_EQ(GetActiveWindow(), window) << "after the message box";

    const UINT_PTR dialogTimer = SetTimer(nullptr, 0, 50, CancelTheDialog);
    toolkit.RunOpenDialog({"Windows Bitmaps", "*.BMP", "*.BMP"});
    KillTimer(nullptr, dialogTimer);
    EXPECT_EQ(GetActiveWindow(), window) << "after the open dialog";
    DestroyWindow(window);
}

} // namespace
