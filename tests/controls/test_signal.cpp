// The controls' signals: a connection lasts exactly as long as its token, in
// whichever order the token and the signal go, also while the signal runs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/signal.h"

namespace wallturn::controls {
namespace {

using Connection = Signal<>::Connection;

TEST(Signal, CallsEverySlotInTheOrderOfConnectionUntilItsTokenGoes)
{
    Signal<int> changed;
    std::vector<std::string> calls;
    auto first = changed.Connect([&](int n) { calls.push_back("first " + std::to_string(n)); });
    {
        // This token lives only in the inner block, so the call with 1 reaches both slots and the
        // call with 2 only the first.
        const auto second = changed.Connect([&](int n) { calls.push_back("second " + std::to_string(n)); });
        changed(1);
    }
    changed(2);
    // The token object is still in scope for the last call, so it is the explicit Disconnect that
    // keeps "first 3" out of the list.
    first.Disconnect();
    changed(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
    EXPECT_TRUE(changed.Empty());
}

TEST(Signal, TokenThatOutlivesItsSignalEndsNothing)
{
    auto changed = std::make_unique<Signal<>>();
    int calls = 0;
    Connection token = changed->Connect([&] { ++calls; });
    EXPECT_TRUE(token.Connected());
    (*changed)();
    changed.reset();
    EXPECT_FALSE(token.Connected());
    // This call and the token's destructor both come after the signal is gone, so neither may
    // touch it.
    token.Disconnect(); // and again as the token goes
    EXPECT_EQ(calls, 1);
}

TEST(Signal, MovedTokenKeepsTheConnectionAndAnOverwrittenOneEndsIts)
{
    Signal<> changed;
    int a = 0, b = 0;
    Connection kept = changed.Connect([&] { ++a; });
    Connection moved = std::move(kept);
    EXPECT_FALSE(kept.Connected());
    changed();
    // Assigning a new token has to end the connection the old one held: the second call raises b
    // and leaves a at 1.
    moved = changed.Connect([&] { ++b; });
    changed();
    EXPECT_EQ(a, 1) << "the overwritten connection ended";
    EXPECT_EQ(b, 1);
}

TEST(Signal, SlotsThatEndOrMakeConnectionsWhileItRuns)
{
    Signal<> changed;
    std::vector<std::string> calls;
    std::optional<Connection> later;
    std::optional<Connection> added;
    // Declared empty and filled afterwards, because its own slot captures it by reference.
    Connection self;
    self = changed.Connect([&] {
        calls.push_back("self");
        self.Disconnect(); // its own: it runs to its end all the same
        later.reset();     // one further down: not called any more
        if (!added) added = changed.Connect([&] { calls.push_back("added"); });
        calls.push_back("self done");
    });
    later = changed.Connect([&] { calls.push_back("later"); });
    changed();
    // Only "added" is left by now, since the first call ended both self and later.
    changed();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "self done", "added"}))
        << "a slot connected while the signal runs is called from the next time on";
}

TEST(Signal, SlotMayDestroyTheObjectThatHoldsTheSignal)
{
    struct Owner {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // The slot destroys the signal while the signal's call is still on the stack, so that call
    // can't rely on the signal's members afterwards. Both tokens then outlive the signal.
    const Connection first = owner->changed.Connect([&] { owner.reset(); });
    const Connection second = owner->changed.Connect([&] { ++after; });
    owner->changed();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 1) << "the slots connected when the call began still run";
}

TEST(Signal, CopiedControlStartsWithoutConnections)
{
    Signal<> original;
    int calls = 0;
    const Connection token = original.Connect([&] { ++calls; });
    // The copy takes over no slot; the token stays bound to the original.
    Signal<> copy = original;
    copy();
    EXPECT_EQ(calls, 0);
    original();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace wallturn::controls
