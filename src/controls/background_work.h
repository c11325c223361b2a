#pragma once
// Work that must not hold up the GUI thread: done on a thread of its own,
// one piece at a time, and what comes of it handed back to the GUI thread
// through a thread inbox. Only the newest piece is waited for: starting one
// supersedes the one before, which is told to stop and whose result is
// dropped, so the thread never stays busy with what nobody wants any more.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "controls/thread_inbox.h"
#include "controls/toolkit.h"

namespace wallturn::controls {

class BackgroundWork {
public:
    // What a piece of work asks between its steps, on the worker thread.
    class StopToken {
    public:
        // True once the piece has been superseded or cancelled, or its
        // BackgroundWork is ending: its result will be dropped.
        bool Stopped() const { return flag_->load(std::memory_order_relaxed); }

    private:
        friend class BackgroundWork;
        explicit StopToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
        std::shared_ptr<std::atomic<bool>> flag_;
    };
    // Runs on the worker thread and returns what is to run on the GUI thread
    // with its result (empty: nothing to hand back). What it throws is
    // thrown again on the GUI thread instead.
    using Work = std::function<std::function<void()>(const StopToken& stop)>;

    // The toolkit must outlive this object.
    explicit BackgroundWork(Toolkit& toolkit);
    // Stops the piece under way and waits for the thread to end; nothing is
    // handed back afterwards, not even what was posted already.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // The rest is called on the GUI thread only.

    // Runs `work` on the worker thread once the piece under way, told to
    // stop, has ended; its result is handed back unless a later Start or
    // Cancel comes first. The thread is started at the first piece.
    void Start(Work work);
    // Stops and drops the piece under way or waiting.
    void Cancel();
    // Whether a piece was started whose result is neither handed back nor
    // dropped yet.
    bool Pending() const { return pending_; }

private:
    struct Piece {
        Work work;
        std::shared_ptr<std::atomic<bool>> stop;
        std::uint64_t id = 0;
    };

    void RunThread();
    // Tells the piece under way and the one waiting to stop; with the lock held.
    void StopAllLocked();

    // What only the GUI thread touches; a result handed back finds through
    // it whether it is still wanted.
    std::uint64_t current_ = 0;
    bool pending_ = false;

    // Results run only while this object lives.
    TThreadInbox inbox_;
    const TThreadInbox::Poster handBack_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Piece> waiting_;
    std::shared_ptr<std::atomic<bool>> runningStop_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace wallturn::controls
