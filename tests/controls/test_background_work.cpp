// Work done off the GUI thread: what it hands back runs on the GUI thread
// (here, the test's, when it runs what was posted), only the newest piece's
// result is ever handed back, and a superseded, cancelled or outlived piece
// is told to stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controls/background_work.h"
#include "support/scripted_toolkit.h"

namespace {

using namespace std::chrono_literals;
using wallturn::controls::BackgroundWork;
using Stop = BackgroundWork::StopToken;

// Waits on the worker thread until the piece is told to stop, at most 20 s.
bool WaitForStop(const Stop& stop)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!stop.Stopped()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class BackgroundWorkTest : public ::testing::Test {
protected:
    // Runs what is posted until `done` holds, as the event loop would.
    void RunPostedUntil(const std::function<bool()>& done)
    {
        while (!done())
            if (!toolkit.WaitAndRunPosted(20s)) {
                ADD_FAILURE() << "nothing was handed back";
                return;
            }
    }
    // Until a result has been posted (not run), at most 20 s.
    bool WaitUntilPosted() const
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (toolkit.PostedCount() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // A piece that hands back its name at once.
    BackgroundWork::Work HandsBack(std::string name)
    {
        return [this, name](const Stop&) -> std::function<void()> { return [this, name] { handedBack.push_back(name); }; };
    }

    // A piece that waits until it is told to stop, then hands back its name.
    struct Waiting {
        std::atomic<bool> started{false};
        std::atomic<bool> stopped{false};
        void WaitUntilStarted() const
        {
            while (!started) std::this_thread::sleep_for(1ms);
        }
    };
    BackgroundWork::Work WaitsToBeStopped(Waiting& piece, std::string name)
    {
        return [this, &piece, name](const Stop& stop) -> std::function<void()> {
            piece.started = true;
            piece.stopped = WaitForStop(stop);
            return [this, name] { handedBack.push_back(name); };
        };
    }

    wallturn::test::ScriptedToolkit toolkit;
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<std::string> handedBack;
};

TEST_F(BackgroundWorkTest, WorksOffTheGuiThreadAndHandsBackOnIt)
{
    BackgroundWork work(toolkit);
    std::atomic<bool> workedOnGuiThread{true};
    work.Start([&](const Stop&) -> std::function<void()> {
        workedOnGuiThread = std::this_thread::get_id() == gui;
        return [&] {
            EXPECT_EQ(std::this_thread::get_id(), gui);
            handedBack.push_back("done");
        };
    });
    EXPECT_TRUE(work.Pending());
    RunPostedUntil([&] { return !work.Pending(); });
    EXPECT_FALSE(workedOnGuiThread);
    EXPECT_EQ(handedBack, std::vector<std::string>{"done"});
}

// The first piece is still under way when the second comes: it is told to
// stop, and only the second one's result is handed back. The third comes
// after the second was handed back, and is handed back in its turn.
TEST_F(BackgroundWorkTest, ALaterPieceSupersedesTheOneUnderWay)
{
    BackgroundWork work(toolkit);
    Waiting first;
    work.Start(WaitsToBeStopped(first, "first"));
    first.WaitUntilStarted();
    work.Start(HandsBack("second"));
    RunPostedUntil([&] { return !work.Pending(); });
    toolkit.RunPosted();
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(handedBack, std::vector<std::string>{"second"});

    work.Start(HandsBack("third"));
    RunPostedUntil([&] { return !work.Pending(); });
    EXPECT_EQ(handedBack, (std::vector<std::string>{"second", "third"}));
}

// Its result posted already, a piece superseded before that result runs is
// dropped all the same.
TEST_F(BackgroundWorkTest, AResultPostedBeforeTheNextStartIsDropped)
{
    BackgroundWork work(toolkit);
    work.Start(HandsBack("first"));
    ASSERT_TRUE(WaitUntilPosted());
    work.Start(HandsBack("second"));
    RunPostedUntil([&] { return !work.Pending(); });
    EXPECT_EQ(handedBack, std::vector<std::string>{"second"});
}

TEST_F(BackgroundWorkTest, CancelStopsThePieceAndDropsItsResult)
{
    BackgroundWork work(toolkit);
    Waiting piece;
    work.Start(WaitsToBeStopped(piece, "cancelled"));
    piece.WaitUntilStarted();
    work.Cancel();
    EXPECT_FALSE(work.Pending());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!piece.stopped && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(piece.stopped);
    toolkit.WaitAndRunPosted(50ms);
    EXPECT_TRUE(handedBack.empty());
}

// The object goes while a piece is under way: the piece is told to stop,
// the end waits for it, and what was posted runs to no effect.
TEST_F(BackgroundWorkTest, ItsEndStopsThePieceAndDropsWhatWasPosted)
{
    Waiting piece;
    {
        BackgroundWork work(toolkit);
        work.Start(WaitsToBeStopped(piece, "after the end"));
        piece.WaitUntilStarted();
    }
    EXPECT_TRUE(piece.stopped) << "the end did not wait for the piece, or did not stop it";

    {
        BackgroundWork work(toolkit);
        work.Start(HandsBack("posted"));
        ASSERT_TRUE(WaitUntilPosted());
    }
    EXPECT_EQ(toolkit.RunPosted(), 1);
    EXPECT_TRUE(handedBack.empty());
}

TEST_F(BackgroundWorkTest, WhatTheWorkThrowsIsThrownOnTheGuiThread)
{
    BackgroundWork work(toolkit);
    work.Start([](const Stop&) -> std::function<void()> { throw std::runtime_error("no memory for it"); });
    try {
        RunPostedUntil([&] { return !work.Pending(); });
        ADD_FAILURE() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "no memory for it");
    }
}

} // namespace
