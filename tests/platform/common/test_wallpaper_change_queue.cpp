// The thread both systems make their wallpaper changes on: one change at a
// time, the newest one waiting, each told to the listener, and the one that
// waits still made at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/common/wallpaper_change_queue.h"

namespace wallturn::platform {
namespace {

using namespace std::chrono_literals;

// A door a change waits at until the test opens it.
class Door {
public:
    // The door stays open once opened: a later PassWhenOpen() goes straight through.
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Sets waiting_ before it blocks, so the test can tell that the change has begun. Both
    // conditions share changed_, hence notify_all().
    void PassWhenOpen()
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Returns at once if someone has already arrived. Nothing resets waiting_, so a door can
    // signal only its first arrival.
    void AwaitSomeoneWaiting()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool waiting_ = false;
};

// The queue is declared last and so destroyed first, while the mutex, the lists and the door that
// its changes use still exist.
class ChangeQueue : public ::testing::Test {
protected:
    // Gives a change that notes its id when it runs, under the lock that Made() takes to read the
    // list from the test's thread.
    WallpaperChangeQueue::Change Recorded(int id, WallpaperOutcome outcome = WallpaperOutcome::Shown)
    {
        return [this, id, outcome] {
            const std::lock_guard lock(mutex);
            made.push_back(id);
            return outcome;
        };
    }
    std::vector<int> Made()
    {
        const std::lock_guard lock(mutex);
        return made;
    }

    std::mutex mutex;
    std::vector<int> made;
    // Filled by the listener without the mutex, so tests read it only after WaitUntilIdle().
    std::vector<WallpaperOutcome> told;
    Door door;
    WallpaperChangeQueue queue;
};

TEST_F(ChangeQueue, OnlyTheNewestOfTheChangesThatWaitIsMadeAndEachMadeIsTold)
{
    queue.SetListener([this](WallpaperOutcome outcome) { told.push_back(outcome); });
    queue.Queue([this] {
        door.PassWhenOpen();
        return WallpaperOutcome::Shown;
    });
    // The first change must be under way before the next two are queued; otherwise they could
    // replace it while it still waits.
    door.AwaitSomeoneWaiting();
    queue.Queue(Recorded(2));
    queue.Queue(Recorded(3, WallpaperOutcome::Failed));
    door.Open();
    ASSERT_TRUE(queue.WaitUntilIdle(10s));
    EXPECT_EQ(Made(), std::vector<int>{3});
    EXPECT_EQ(told, (std::vector<WallpaperOutcome>{WallpaperOutcome::Shown, WallpaperOutcome::Failed}));
}

TEST_F(ChangeQueue, TheEndStillMakesTheChangeThatWaits)
{
    queue.Queue([this] {
        door.PassWhenOpen();
        return WallpaperOutcome::Shown;
    });
    door.AwaitSomeoneWaiting();
    queue.Queue(Recorded(2));
    // Finish() is called with the door still shut, so another thread has to open it; the pause
    // lets Finish() begin first.
    std::thread opener([this] {
        std::this_thread::sleep_for(50ms);
        door.Open();
    });
    queue.Finish();
    opener.join();
    EXPECT_EQ(Made(), std::vector<int>{2});
    queue.Queue(Recorded(3));
    EXPECT_EQ(Made(), std::vector<int>{2}) << "a change taken after the end";
}

TEST_F(ChangeQueue, AChangeThatThrowsIsToldAsFailed)
{
    queue.SetListener([this](WallpaperOutcome outcome) { told.push_back(outcome); });
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void.
    queue.Queue([]() -> WallpaperOutcome { throw std::runtime_error("no memory"); });
    ASSERT_TRUE(queue.WaitUntilIdle(10s));
    EXPECT_EQ(told, std::vector<WallpaperOutcome>{WallpaperOutcome::Failed});
}

TEST_F(ChangeQueue, AListenerReplacedIsNotCalledAgain)
{
    int calls = 0;
    queue.SetListener([&](WallpaperOutcome) {
        door.PassWhenOpen();
        ++calls;
    });
    queue.Queue(Recorded(1));
    door.AwaitSomeoneWaiting();
    // Waits for the call under way, which the door holds.
    std::thread opener([this] {
        std::this_thread::sleep_for(50ms);
        door.Open();
    });
    // Were this to return before the held call ended, calls could still be 0 at the check below.
    queue.SetListener(nullptr);
    opener.join();
    EXPECT_EQ(calls, 1) << "replaced while it ran";
    queue.Queue(Recorded(2));
    ASSERT_TRUE(queue.WaitUntilIdle(10s));
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace wallturn::platform
