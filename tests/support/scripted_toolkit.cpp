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

ScriptedToolkit::ScriptedToolkit() = default;

ScriptedToolkit::~ScriptedToolkit()
{
    for (Timer* timer : timers_) timer->Orphan();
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

void ScriptedToolkit::PostToGuiThread(std::function<void()> call)
{
    {
        const std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(call));
    }
    postedArrived_.notify_all();
}

int ScriptedToolkit::RunPosted()
{
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard lock(postedMutex_);
        calls.swap(posted_);
    }
    for (const std::function<void()>& call : calls) call();
    return static_cast<int>(calls.size());
}

bool ScriptedToolkit::WaitAndRunPosted(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock lock(postedMutex_);
        if (!postedArrived_.wait_for(lock, timeout, [this] { return !posted_.empty(); })) return false;
    }
    RunPosted();
    return true;
}

std::size_t ScriptedToolkit::PostedCount() const
{
    const std::lock_guard lock(postedMutex_);
    return posted_.size();
}

void ScriptedToolkit::Advance(int ms)
{
    const long long target = now_ + ms;
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : timers_)
            if (timer->running && timer->due <= target && (next == nullptr || timer->due < next->due)) next = timer;
        if (next == nullptr) break;
        now_ = std::max(now_, next->due);
        next->due = now_ + next->interval; // before firing, so a restart inside wins
        next->Fire();
    }
    now_ = std::max(now_, target);
}

int ScriptedToolkit::RunningTimers() const
{
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->running; }));
}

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
