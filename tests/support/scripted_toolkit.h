#pragma once
// A toolkit for headless tests of the control layer: it records beeps and
// message boxes, answers the open dialog from a script, runs timers on a
// clock that moves only when the test advances it, and runs what other
// threads wake it for when the test delivers it.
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
    std::unique_ptr<controls::WakeHandle> CreateWake(std::function<void()> onWake) override;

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

    // Runs, on the test's thread, what other threads have woken the toolkit
    // for, as the message loop would; waits up to `timeout` for the first
    // wake-up. The number of wake-ups run.
    int DeliverWakes(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

private:
    class Timer;
    class WakeUp;
    long long now_ = 0;
    std::vector<Timer*> timers_;
    std::mutex wakeMutex_;
    std::condition_variable woken_;
    std::vector<WakeUp*> wakes_;
};

} // namespace wallturn::test
