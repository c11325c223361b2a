// Work handed to the GUI thread by other threads: it runs on the GUI thread
// (here the test's, when it runs the calls posted to the toolkit), in the
// order posted, and never once the inbox is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "controls/thread_inbox.h"
#include "support/scripted_toolkit.h"

namespace wallturn::controls {
namespace {

using namespace std::chrono_literals;

class ThreadInbox : public ::testing::Test {
protected:
    // Runs the posted calls until `done`, for at most a few seconds.
    template <typename Done>
    void RunPostedUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) toolkit.WaitAndRunPosted(100ms);
    }

    test::ScriptedToolkit toolkit;
    std::unique_ptr<TThreadInbox> inbox = std::make_unique<TThreadInbox>(toolkit);
    std::vector<int> ran;
    std::vector<std::thread::id> ranOn;
};

TEST_F(ThreadInbox, RunsWhatAnotherThreadPostsOnTheGuiThreadInOrder)
{
    const TThreadInbox::Poster post = inbox->MakePoster();
    std::thread other([&] {
        for (int i = 0; i < 200; ++i)
            post([this, i] {
                ran.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
    });
    other.join();
    EXPECT_TRUE(ran.empty()) << "ran before the GUI thread took it";
    RunPostedUntil([&] { return ran.size() == 200; });
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    for (const std::thread::id id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ThreadInbox, WhatWaitsWhenTheInboxGoesIsDroppedAndLaterPostsGoNowhere)
{
    const TThreadInbox::Poster post = inbox->MakePoster();
    const auto held = std::make_shared<int>(0);
    std::thread([&] { post([this, held] { ran.push_back(1); }); }).join();
    inbox.reset();
    EXPECT_EQ(held.use_count(), 1) << "what the dropped task holds outlived the inbox";
    const std::size_t waiting = toolkit.PostedCount();
    std::thread([&] { post([this] { ran.push_back(2); }); }).join();
    EXPECT_EQ(toolkit.PostedCount(), waiting) << "a task posted to no inbox reached the toolkit";
    toolkit.WaitAndRunPosted(100ms);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ThreadInbox, ATaskThatEndsTheInboxDropsTheRest)
{
    const TThreadInbox::Poster post = inbox->MakePoster();
    post([this] {
        ran.push_back(1);
        inbox.reset();
    });
    post([this] { ran.push_back(2); });
    toolkit.WaitAndRunPosted(100ms);
    EXPECT_EQ(ran, std::vector<int>{1});
}

// Posting while the GUI thread runs what came before, from threads that
// race each other: everything posted before the end runs once.
TEST_F(ThreadInbox, PostsFromManyThreadsWhileItRunsAllArrive)
{
    const TThreadInbox::Poster post = inbox->MakePoster();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) post([this, t] { ran.push_back(t); });
        });
    RunPostedUntil([&] { return ran.size() == 2000; });
    for (std::thread& thread : threads) thread.join();
    RunPostedUntil([&] { return ran.size() == 2000; });
    EXPECT_EQ(ran.size(), 2000u);
}

} // namespace
} // namespace wallturn::controls
