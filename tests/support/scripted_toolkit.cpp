/*
 * Plays the toolkit's timers, wake-ups, message boxes and open dialog under a test's control, with
 * time that moves only in Advance. Timer and wake handles enter themselves in the toolkit's lists
 * when built and leave them when destroyed. Timers fire inside Advance; a wake only sets a flag,
 * and its callback runs inside DeliverWakes, on the thread that calls it.
 */
#include "support/scripted_toolkit.h"

#include <algorithm>
#include <stdexcept>

namespace wallturn::test {

class ScriptedToolkit::Timer final : public controls::TimerHandle {
public:
    Timer(ScriptedToolkit& owner, std::function<void()> onFire) : owner_(&owner), onFire_(std::move(onFire))
    {
        owner_->timers_.push_back(this);
    }
    ~Timer() override
    {
        if (owner_) std::erase(owner_->timers_, this);
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Start(int intervalMs) override
    {
        // A real timer cannot fire more often than the clock resolution; one
        // millisecond keeps Advance from spinning on a zero interval.
        interval = std::max(intervalMs, 1);
        // An orphaned timer counts from 0, as it has no clock left to read.
        due = (owner_ ? owner_->now_ : 0) + interval;
        running = true;
    }
    void Stop() override { running = false; }
    void Fire() const { onFire_(); }
    void Orphan() { owner_ = nullptr; }

    int interval = 0;
    long long due = 0;
    bool running = false;

private:
    ScriptedToolkit* owner_;
    std::function<void()> onFire_;
};

class ScriptedToolkit::WakeUp final : public controls::WakeHandle {
public:
    WakeUp(ScriptedToolkit& owner, std::function<void()> onWake) : owner_(&owner), onWake_(std::move(onWake))
    {
        const std::lock_guard lock(owner_->wakeMutex_);
        owner_->wakes_.push_back(this);
    }
    ~WakeUp() override
    {
        if (!owner_) return;
        const std::lock_guard lock(owner_->wakeMutex_);
        std::erase(owner_->wakes_, this);
    }
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

    void Wake() override
    {
        if (!owner_) return;
        const std::lock_guard lock(owner_->wakeMutex_);
        pending = true;
        owner_->woken_.notify_all();
    }
    std::function<void()> OnWake() const { return onWake_; }
    void Orphan() { owner_ = nullptr; }

    bool pending = false; // under the owner's wake mutex

private:
    ScriptedToolkit* owner_;
    std::function<void()> onWake_;
};

ScriptedToolkit::ScriptedToolkit() = default;

// Handles may outlive the toolkit; clearing their owner keeps their destructors from reaching into
// lists that are gone.
ScriptedToolkit::~ScriptedToolkit()
{
    for (Timer* timer : timers_) timer->Orphan();
    const std::lock_guard lock(wakeMutex_);
    for (WakeUp* wake : wakes_) wake->Orphan();
}

std::unique_ptr<controls::WakeHandle> ScriptedToolkit::CreateWake(std::function<void()> onWake)
{
    return std::make_unique<WakeUp>(*this, std::move(onWake));
}

int ScriptedToolkit::DeliverWakes(std::chrono::milliseconds timeout)
{
    int ran = 0;
    std::unique_lock lock(wakeMutex_);
    const auto firstPending = [this] {
        return std::find_if(wakes_.begin(), wakes_.end(), [](const WakeUp* wake) { return wake->pending; });
    };
    woken_.wait_for(lock, timeout, [&] { return firstPending() != wakes_.end(); });
    // One at a time, looked up afresh: what one runs may post, or destroy
    // another's handle.
    for (auto found = firstPending(); found != wakes_.end(); found = firstPending()) {
        (*found)->pending = false;
        // Copied, because the callback may destroy its own handle. The flag is cleared before the
        // run, so a Wake during it is delivered by a further pass of this loop.
        const std::function<void()> run = (*found)->OnWake();
        // Creating, waking or destroying a handle takes this same mutex, so the callback must run
        // without it.
        lock.unlock();
        run();
        ++ran;
        lock.lock();
    }
    return ran;
}

void ScriptedToolkit::ShowMessageBox(const controls::MessageBoxRequest& request)
{
    messageBoxes.push_back(request);
    if (whileBoxOpen) whileBoxOpen(request);
}

std::optional<std::string> ScriptedToolkit::RunOpenDialog(const controls::OpenDialogRequest& request)
{
    dialogRequests.push_back(request);
    if (dialogAnswers.empty()) return std::nullopt;
    auto answer = std::move(dialogAnswers.front());
    dialogAnswers.pop_front();
    return answer;
}

std::unique_ptr<controls::TimerHandle> ScriptedToolkit::CreateTimer(std::function<void()> onFire)
{
    return std::make_unique<Timer>(*this, std::move(onFire));
}

// Steps from one due time to the next, so each callback sees the clock at its own moment. With an
// interval of 10 started at 0, Advance(25) fires at 10 and 20, then leaves the clock at 25 and the
// next firing due at 30.
void ScriptedToolkit::Advance(int ms)
{
    const long long target = now_ + ms;
    for (;;) {
        // Searched afresh on each pass, since a callback may start, stop, create or destroy
        // timers. Of two due at the same moment, the strict comparison picks the one created
        // first.
        Timer* next = nullptr;
        for (Timer* timer : timers_)
            if (timer->running && timer->due <= target && (next == nullptr || timer->due < next->due)) next = timer;
        if (next == nullptr) break;
        now_ = std::max(now_, next->due);
        next->due = now_ + next->interval; // before firing, so a restart inside wins
        next->Fire();
    }
    // A callback that itself called Advance may have moved the clock beyond this target, and it
    // must not go back.
    now_ = std::max(now_, target);
}

int ScriptedToolkit::RunningTimers() const
{
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->running; }));
}

// Throws unless exactly one timer runs, so the interval returned is never ambiguous.
int ScriptedToolkit::OnlyRunningInterval() const
{
    const Timer* found = nullptr;
    for (const Timer* timer : timers_) {
        if (!timer->running) continue;
        if (found != nullptr) throw std::logic_error("more than one timer is running");
        found = timer;
    }
    if (found == nullptr) throw std::logic_error("no timer is running");
    return found->interval;
}

} // namespace wallturn::test
