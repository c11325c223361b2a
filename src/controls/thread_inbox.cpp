#include "controls/thread_inbox.h"

#include <deque>
#include <mutex>
#include <utility>

namespace wallturn::controls {

struct TThreadInbox::Waiting {
    std::mutex mutex;
    std::deque<Task> tasks;
    // Null once the inbox is gone. Posted to under the mutex, so that the
    // inbox, and the toolkit that outlives it, cannot go meanwhile.
    Toolkit* toolkit = nullptr;
};

TThreadInbox::TThreadInbox(Toolkit& toolkit) : waiting_(std::make_shared<Waiting>())
{
    waiting_->toolkit = &toolkit;
}

TThreadInbox::~TThreadInbox()
{
    std::deque<Task> dropped;
    {
        const std::lock_guard lock(waiting_->mutex);
        waiting_->toolkit = nullptr;
        dropped.swap(waiting_->tasks);
    }
    // What the dropped tasks hold goes here, outside the lock.
}

TThreadInbox::Poster TThreadInbox::MakePoster() const
{
    return [waiting = waiting_](Task task) {
        const std::lock_guard lock(waiting->mutex);
        if (!waiting->toolkit) return;
        waiting->tasks.push_back(std::move(task));
        // One call per task: the toolkit keeps them in order, and lets the
        // next one run while a task holds a modal box open.
        waiting->toolkit->PostToGuiThread([waiting] { RunNext(waiting); });
    };
}

void TThreadInbox::RunNext(const std::shared_ptr<Waiting>& waiting)
{
    // Taken under the mutex and run outside it: a task may post more, or end
    // the inbox, which drops the rest.
    Task task;
    {
        const std::lock_guard lock(waiting->mutex);
        if (!waiting->toolkit || waiting->tasks.empty()) return;
        task = std::move(waiting->tasks.front());
        waiting->tasks.pop_front();
    }
    task();
}

} // namespace wallturn::controls
