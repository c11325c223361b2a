// The budget of one wallpaper change, which ends the calls under way with a
// desktop: by its wake descriptor for calls that poll, and by the handlers
// of the GIO calls (each bus connection of the change has one).
#include <poll.h>

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "platform/posix/desktop/change_budget.h"

namespace {

using namespace std::chrono_literals;
using wallturn::platform::desktop::ChangeBudget;

bool Readable(int fd, std::chrono::milliseconds wait)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(wait.count())) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(ChangeBudget, AtItsEndWakesPollersAndRunsTheHandlerOfEveryOwner)
{
    ChangeBudget budget(100ms);
    std::atomic<int> first = 0;
    std::atomic<int> second = 0;
    const int owners[2] = {};
    budget.OnEnd(&owners[0], [&] { ++first; });
    budget.OnEnd(&owners[1], [&] { ++second; });
    EXPECT_FALSE(budget.Spent());
    EXPECT_FALSE(Readable(budget.WakeDescriptor(), 0ms));

    EXPECT_TRUE(Readable(budget.WakeDescriptor(), 5000ms)) << "the deadline woke no poll";
    EXPECT_TRUE(budget.Spent());
    EXPECT_FALSE(budget.Cancelled());
    EXPECT_EQ(budget.NoAnswer(), "no answer within 0.1 s");
    // The handlers have run (on the watchdog's thread) by the time the
    // descriptor is readable.
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 1);
    // Readable for every later poll too.
    EXPECT_TRUE(Readable(budget.WakeDescriptor(), 0ms));
}

TEST(ChangeBudget, CancelEndsItAtOnceAndAHandlerAddedLaterRunsAtOnce)
{
    ChangeBudget budget(60s);
    int before = 0;
    int taken = 0;
    const int owners[3] = {};
    budget.OnEnd(&owners[0], [&] { ++before; });
    budget.OnEnd(&owners[1], [&] { ++taken; });
    budget.OnEnd(&owners[1], nullptr);
    budget.Cancel();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(taken, 0) << "a handler taken back still ran";
    EXPECT_TRUE(budget.Spent());
    EXPECT_TRUE(budget.Cancelled());
    EXPECT_TRUE(Readable(budget.WakeDescriptor(), 0ms));
    EXPECT_EQ(budget.NoAnswer(), "given up as the program ended");

    int after = 0;
    budget.OnEnd(&owners[2], [&] { ++after; });
    EXPECT_EQ(after, 1);
    budget.Cancel();
    EXPECT_EQ(before, 1) << "a second end ran the handlers again";
}

} // namespace
