#pragma once
// The thread a wallpaper setter makes its changes on, one at a time, so that
// its caller (the window's thread) never waits for a file to be read or for
// a desktop to answer. A change asked for while another is under way
// replaces one that still waits. Each change tells what it came to, which
// goes to the listener on this thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/wallpaper_setter.h"

namespace wallturn::platform {

class WallpaperChangeQueue {
public:
    // Runs on the queue's thread. It says what went wrong itself; an
    // exception that leaves it counts as a failure.
    using Change = std::function<WallpaperOutcome()>;

    WallpaperChangeQueue() = default;
    // Finish(), if the owner has not called it.
    ~WallpaperChangeQueue();
    WallpaperChangeQueue(const WallpaperChangeQueue&) = delete;
    WallpaperChangeQueue& operator=(const WallpaperChangeQueue&) = delete;

    // `told`: whether the listener hears what the change came to.
    void Queue(Change change, bool told = true);
    void SetListener(WallpaperSetter::Listener listener);
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

    // Makes the change that still waits, if any, and ends the thread; later
    // changes are not taken. The owner calls it before anything its changes
    // use goes away.
    void Finish();

private:
    void Work();
    void Tell(WallpaperOutcome outcome);

    std::mutex mutex_;
    std::condition_variable changed_;
    Change waiting_;
    bool waitingTold_ = true;
    bool busy_ = false;
    bool finishing_ = false;
    std::thread worker_;

    // Apart from the queue's: the listener is called without holding it up.
    std::mutex listenerMutex_;
    WallpaperSetter::Listener listener_;
};

} // namespace wallturn::platform
