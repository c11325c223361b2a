#include "platform/posix/desktop/change_budget.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cstdio>

namespace wallturn::platform::desktop {

ChangeBudget::ChangeBudget(std::chrono::milliseconds allowed)
    : allowed_(allowed), deadline_(Clock::now() + allowed), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // A thread of its own: the calls it ends are blocked in the thread
    // that made the budget.
    watchdog_ = std::thread([this] { Watch(); });
}

ChangeBudget::~ChangeBudget()
{
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    finishing_.notify_all();
    watchdog_.join();
}

void ChangeBudget::Watch()
{
    std::unique_lock lock(mutex_);
    finishing_.wait_until(lock, deadline_, [this] { return finished_; });
    const bool finished = finished_;
    lock.unlock();
    if (!finished) End();
}

void ChangeBudget::End()
{
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    // Under the lock, so that a handler being taken back in OnEnd() is never
    // run after it returned.
    for (const auto& [owner, handler] : onEnd_) handler();
    // Never drained: it stays readable for every later poll.
    if (wake_.Valid()) {
        const eventfd_t one = 1;
        [[maybe_unused]] const int written = ::eventfd_write(wake_.Get(), one);
    }
}

void ChangeBudget::OnEnd(const void* owner, std::function<void()> handler)
{
    const std::lock_guard lock(mutex_);
    if (!handler) {
        onEnd_.erase(owner);
        return;
    }
    if (ended_) handler();
    onEnd_[owner] = std::move(handler);
}

std::chrono::milliseconds ChangeBudget::Remaining() const
{
    // Truncates: 0.6 ms left gives 0 here, though Spent() may still be false.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

int ChangeBudget::RemainingMs() const { return static_cast<int>(std::max<long long>(Remaining().count(), 1)); }

bool ChangeBudget::Spent() const
{
    if (cancelled_ || Clock::now() >= deadline_) return true;
    const std::lock_guard lock(mutex_);
    return ended_;
}

std::string ChangeBudget::NoAnswer() const
{
    if (cancelled_) return "given up as the program ended";
    char text[48];
    std::snprintf(text, sizeof text, "no answer within %g s", static_cast<double>(allowed_.count()) / 1000.0);
    return text;
}

void ChangeBudget::Cancel()
{
    cancelled_ = true;
    End();
}

} // namespace wallturn::platform::desktop
