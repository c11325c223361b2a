#include "platform/posix/desktop/change_budget.h"

#include <algorithm>
#include <cstdio>

#include <gio/gio.h>

namespace wallturn::platform::desktop {

ChangeBudget::ChangeBudget(std::chrono::milliseconds allowed)
    : allowed_(allowed), deadline_(Clock::now() + allowed), cancellable_(g_cancellable_new())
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
    wake_.notify_all();
    watchdog_.join();
    g_object_unref(cancellable_);
}

void ChangeBudget::Watch()
{
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, deadline_, [this] { return finished_; });
    const bool finished = finished_;
    lock.unlock();
    if (!finished) g_cancellable_cancel(cancellable_);
}

std::chrono::milliseconds ChangeBudget::Remaining() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

int ChangeBudget::RemainingMs() const { return static_cast<int>(std::max<long long>(Remaining().count(), 1)); }

bool ChangeBudget::Spent() const { return Clock::now() >= deadline_ || g_cancellable_is_cancelled(cancellable_); }

int ChangeBudget::WakeDescriptor() const { return g_cancellable_get_fd(cancellable_); }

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
    g_cancellable_cancel(cancellable_);
}

} // namespace wallturn::platform::desktop
