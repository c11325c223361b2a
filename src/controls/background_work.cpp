/*
 * Runs pieces of work one after another on a single worker thread and posts their results to the
 * GUI thread. Start fills a one-place queue that RunThread empties, and the mutex guards that
 * place, the running piece's stop flag and ending_. The stop flag only asks the work to finish
 * early. What decides whether a result still counts is the piece's id, compared with current_ on
 * the GUI thread.
 */
#include "controls/background_work.h"

#include <exception>
#include <utility>

namespace wallturn::controls {

BackgroundWork::BackgroundWork(Toolkit& toolkit) : inbox_(toolkit), handBack_(inbox_.MakePoster()) {}

BackgroundWork::~BackgroundWork()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its wait condition and
        // falling asleep.
        ending_ = true;
        StopAllLocked();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWork::StopAllLocked()
{
    if (runningStop_) runningStop_->store(true, std::memory_order_relaxed);
    if (waiting_) waiting_->stop->store(true, std::memory_order_relaxed);
}

void BackgroundWork::Start(Work work)
{
    Piece piece{std::move(work), std::make_shared<std::atomic<bool>>(false), ++current_};
    pending_ = true;
    std::optional<Piece> superseded;
    {
        const std::lock_guard lock(mutex_);
        StopAllLocked();
        superseded = std::exchange(waiting_, std::move(piece));
        if (!thread_.joinable()) thread_ = std::thread([this] { RunThread(); });
    }
    wake_.notify_one();
    // `superseded` and what its work holds go here, outside the lock.
}

void BackgroundWork::Cancel()
{
    // Moving the number on disowns a result already posted: a piece started as 1 finds current_ at
    // 2 and is dropped.
    ++current_;
    pending_ = false;
    std::optional<Piece> dropped;
    {
        const std::lock_guard lock(mutex_);
        StopAllLocked();
        dropped = std::exchange(waiting_, std::nullopt);
    }
}

void BackgroundWork::RunThread()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || waiting_.has_value(); });
        if (ending_) return;
        Piece piece = std::move(*waiting_);
        waiting_.reset();
        runningStop_ = piece.stop;
        lock.unlock();

        std::function<void()> result;
        try {
            result = piece.work(StopToken(piece.stop));
        } catch (...) {
            result = [failure = std::current_exception()] { std::rethrow_exception(failure); };
        }
        // What the work holds (an open file, say) is let go of here, off
        // the GUI thread.
        piece.work = nullptr;
        // Only spares a useless post; a Start or Cancel can still come right after this test,
        // hence the id check below.
        if (!piece.stop->load(std::memory_order_relaxed)) {
            handBack_([this, id = piece.id, result = std::move(result)] {
                // Superseded or cancelled meanwhile: dropped.
                if (current_ != id) return;
                pending_ = false;
                if (result) result();
            });
        }

        lock.lock();
        runningStop_.reset();
    }
}

} // namespace wallturn::controls
