#pragma once
// The time one wallpaper change may spend with the desktop, all its calls
// together (the picture is checked before it starts). Blocking calls are
// given what is left of it; at the end, or when the program ends (Cancel),
// the wake descriptor becomes readable for calls that poll, and the end
// handler runs (GIO's calls are ended through it: see budget_cancellable.h).
// Nothing here needs GIO, so the program can make a budget without loading it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/posix/descriptors.h"

namespace wallturn::platform::desktop {

class ChangeBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChangeBudget(std::chrono::milliseconds allowed);
    ~ChangeBudget();
    ChangeBudget(const ChangeBudget&) = delete;
    ChangeBudget& operator=(const ChangeBudget&) = delete;

    // What is left, never below zero.
    std::chrono::milliseconds Remaining() const;
    // Remaining() as a GIO timeout: at least 1 ms, as 0 would mean "default".
    int RemainingMs() const;
    bool Spent() const;
    // How a call that ran out of the budget, or was given up by Cancel(),
    // is reported.
    std::string NoAnswer() const;

    // Readable once the budget is spent or Cancel() was called.
    int WakeDescriptor() const { return wake_.Get(); }
    // Runs `handler` once the budget ends (at once if it has ended), on the
    // thread that ends it; one handler per `owner`, and an empty one stops
    // the owner's from running.
    void OnEnd(const void* owner, std::function<void()> handler);
    // The program ends: nothing waits for the desktop any more. Any thread.
    void Cancel();
    bool Cancelled() const { return cancelled_; }

private:
    void Watch();
    void End();

    std::chrono::milliseconds allowed_;
    Clock::time_point deadline_;
    posix::Descriptor wake_; // an eventfd
    mutable std::mutex mutex_;
    std::condition_variable finishing_;
    bool finished_ = false;
    bool ended_ = false;
    std::map<const void*, std::function<void()>> onEnd_;
    std::atomic<bool> cancelled_ = false;
    std::thread watchdog_;
};

} // namespace wallturn::platform::desktop
