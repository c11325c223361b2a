#pragma once
// A toolkit for headless tests of the control layer: it records beeps and
// message boxes, answers the open dialog from a script, runs timers on a
// clock that moves only when the test advances it, and runs the calls posted
// to the GUI thread when the test asks for them.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls/toolkit.h"

namespace wallturn::test {

class ScriptedToolkit final : public controls::Toolkit {
public:
    ScriptedToolkit();
    ~ScriptedToolkit() override;
    ScriptedToolkit(const ScriptedToolkit&) = delete;
    ScriptedToolkit& operator=(const ScriptedToolkit&) = delete;

    void Beep() override { ++beeps; }
    void ShowMessageBox(const controls::MessageBoxRequest& request) override;
    std::optional<std::string> RunOpenDialog(const controls::OpenDialogRequest& request) override;
    std::unique_ptr<controls::TimerHandle> CreateTimer(std::function<void()> onFire) override;
    controls::ScreenSize PrimaryScreenSize() override { return screen; }
    controls::ScreenSize screen{1920, 1080};
    // From any thread; the calls wait until the test runs them.
    void PostToGuiThread(std::function<void()> call) override;

    int beeps = 0;
    std::vector<controls::MessageBoxRequest> messageBoxes;
    // Runs while a box is "open", as the nested loop of a real modal box
    // would go on dispatching (advance the clock here to deliver ticks).
    std::function<void(const controls::MessageBoxRequest&)> whileBoxOpen;

    // Answers for the coming dialogs, first in first out; a dialog without
    // an answer left is cancelled.
    std::deque<std::optional<std::string>> dialogAnswers;
    std::vector<controls::OpenDialogRequest> dialogRequests;

    // Moves the clock on by `ms`, firing every running timer that falls due
    // on the way, earliest first, each at its due time. May be called from
    // inside a timer's callback or a box, as nested message loops do.
    void Advance(int ms);
    long long NowMs() const { return now_; }
    // Running timers, and the interval of the only one (fails when not one).
    int RunningTimers() const;
    int OnlyRunningInterval() const;

    // Runs the calls posted so far, in order, as the event loop would; how
    // many ran.
    int RunPosted();
    // Waits up to `timeout` for a posted call, then runs what was posted;
    // false when nothing came.
    bool WaitAndRunPosted(std::chrono::milliseconds timeout);
    // The calls posted and not yet run.
    std::size_t PostedCount() const;

private:
    class Timer;
    long long now_ = 0;
    std::vector<Timer*> timers_;
    mutable std::mutex postedMutex_;
    std::condition_variable postedArrived_;
    std::deque<std::function<void()>> posted_;
};

} // namespace wallturn::test
