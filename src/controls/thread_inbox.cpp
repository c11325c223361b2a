#include "controls/thread_inbox.h"

#include <deque>
#include <mutex>
#include <utility>

namespace wallturn::controls {

struct TThreadInbox::Waiting {
    std::mutex mutex;
    std::deque<Task> tasks;
    // Null once the inbox is gone. Woken under the mutex, so that the inbox
    // cannot destroy it meanwhile.
    WakeHandle* wake = nullptr;
};

TThreadInbox::TThreadInbox(Toolkit& toolkit) : waiting_(std::make_shared<Waiting>())
{
    wake_ = toolkit.CreateWake([waiting = waiting_] { RunWaiting(waiting); });
    waiting_->wake = wake_.get();
}

TThreadInbox::~TThreadInbox()
{
    std::deque<Task> dropped;
    {
        const std::lock_guard lock(waiting_->mutex);
        waiting_->wake = nullptr;
        dropped.swap(waiting_->tasks);
    }
    wake_.reset();
}

TThreadInbox::Poster TThreadInbox::MakePoster() const
{
    return [waiting = waiting_](Task task) {
        const std::lock_guard lock(waiting->mutex);
        if (!waiting->wake) return;
        waiting->tasks.push_back(std::move(task));
        waiting->wake->Wake();
    };
}

void TThreadInbox::RunWaiting(std::shared_ptr<Waiting> waiting)
{
    // One task at a time, each taken under the mutex: a task may post more,
    // or end the inbox, which drops the rest. `waiting` is this call's own:
    // the handle whose wake-up called it may go with the inbox meanwhile.
    for (;;) {
        Task task;
        {
            const std::lock_guard lock(waiting->mutex);
            if (!waiting->wake || waiting->tasks.empty()) return;
            task = std::move(waiting->tasks.front());
            waiting->tasks.pop_front();
        }
        task();
    }
}

} // namespace wallturn::controls
