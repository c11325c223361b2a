#pragma once
// The time one wallpaper change may spend with the desktop, all its calls
// together (the picture is checked before it starts). Blocking calls are
// given what is left of it; at the end, or when the program ends (Cancel),
// the cancellable is cancelled, which ends any GIO call still under way,
// and the wake descriptor becomes readable for calls that poll.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

typedef struct _GCancellable GCancellable;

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
    std::chrono::milliseconds Allowed() const { return allowed_; }
    // How a call that ran out of the budget, or was given up by Cancel(),
    // is reported.
    std::string NoAnswer() const;

    GCancellable* Cancellable() const { return cancellable_; }
    // Readable once the budget is spent or Cancel() was called.
    int WakeDescriptor() const;
    // The program ends: nothing waits for the desktop any more. Any thread.
    void Cancel();
    bool Cancelled() const { return cancelled_; }

private:
    void Watch();

    std::chrono::milliseconds allowed_;
    Clock::time_point deadline_;
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::atomic<bool> cancelled_ = false;
    std::thread watchdog_;
};

} // namespace wallturn::platform::desktop
