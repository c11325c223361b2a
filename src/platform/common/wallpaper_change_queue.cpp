#include "platform/common/wallpaper_change_queue.h"

#include <utility>

namespace wallturn::platform {

WallpaperChangeQueue::~WallpaperChangeQueue() { Finish(); }

void WallpaperChangeQueue::Queue(Change change, bool told)
{
    {
        const std::lock_guard lock(mutex_);
        if (finishing_) return;
        waiting_ = std::move(change);
        waitingTold_ = told;
        // Started with the first change: a program that never changes the
        // wallpaper keeps no thread for it.
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }
    changed_.notify_all();
}

void WallpaperChangeQueue::SetListener(WallpaperSetter::Listener listener)
{
    const std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

bool WallpaperChangeQueue::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !waiting_ && !busy_; });
}

void WallpaperChangeQueue::Finish()
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void WallpaperChangeQueue::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return finishing_ || waiting_; });
        // At the end the change that waits is still made; then the thread ends.
        if (!waiting_) return;
        const Change change = std::exchange(waiting_, nullptr);
        const bool told = waitingTold_;
        busy_ = true;
        lock.unlock();
        WallpaperOutcome outcome = WallpaperOutcome::Failed;
        try {
            outcome = change();
        } catch (...) {
        }
        if (told) Tell(outcome);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void WallpaperChangeQueue::Tell(WallpaperOutcome outcome)
{
    // Held while the listener runs, so that once SetListener has replaced
    // it, it is not running and will not run again.
    const std::lock_guard lock(listenerMutex_);
    if (listener_) listener_(outcome);
}

} // namespace wallturn::platform
