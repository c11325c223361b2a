// Processes that connect to the one-instance socket as fast as they can, as
// a flood from other programs would: the window's event loop goes on
// turning, and a later start is still heard. Alone on the machine, as the
// flood takes what the processors give.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "single_instance_peers.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "ui/qt/single_instance.h"

namespace {

using namespace wallturn;
using ui::SingleInstance;
using Role = SingleInstance::Role;

constexpr int Flooders = 8;
constexpr auto FloodTime = std::chrono::seconds(10);
// The longest the event loop may be held: a click answered later than this
// is felt as a frozen window.
constexpr auto Freeze = std::chrono::milliseconds(250);

// Connects to `path` again and again until `end`, by turns hanging up at
// once, sending more than any request is long, and keeping the connection
// open without a word (a few at a time, the oldest let go). Counts the
// connections made into `made`. Only system calls: it runs in a forked child.
int ConnectInALoop(const std::string& path, std::chrono::steady_clock::time_point end, std::atomic<long>& made)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    static const char tooMuch[4096] = {'x'};
    int kept[8];
    std::fill(std::begin(kept), std::end(kept), -1);
    const timeval wait{0, 100 * 1000};
    for (long i = 0; std::chrono::steady_clock::now() < end; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 1;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            continue;
        }
        made.fetch_add(1, std::memory_order_relaxed);
        switch (i % 3) {
        case 0:
            ::close(fd);
            break;
        case 1:
            (void)::send(fd, tooMuch, sizeof tooMuch, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            break;
        default: {
            int& slot = kept[(i / 3) % std::size(kept)];
            if (slot >= 0) ::close(slot);
            slot = fd;
        }
        }
    }
    return 0;
}

// Shared with forked children.
template <typename T> class SharedValue {
public:
    SharedValue()
        : memory_(::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
    {
        if (memory_ == MAP_FAILED) throw std::runtime_error("no shared memory");
        value_ = new (memory_) T{};
    }
    ~SharedValue() { ::munmap(memory_, sizeof(T)); }
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;
    T& operator*() { return *value_; }

private:
    void* memory_;
    T* value_;
};

TEST(ProcessesConnectingInALoop, NeitherFreezeTheEventLoopNorStopALaterStart)
{
    test::TempDir runtime;
    const QString path = QString::fromStdString(runtime.WithSlash() + "wallturn.socket");
    SingleInstance first(path);
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);

    SharedValue<std::atomic<long>> made;
    const auto end = std::chrono::steady_clock::now() + FloodTime;
    std::vector<pid_t> flooders;
    for (int i = 0; i < Flooders; ++i) {
        const pid_t child = test::StartInChild([&] { return ConnectInALoop(path.toStdString(), end, *made); });
        ASSERT_GT(child, 0);
        flooders.push_back(child);
    }

    // The event loop as the program runs it, with a timer that notes how
    // late it comes: what a click would wait.
    QEventLoop loop;
    QTimer tick;
    constexpr auto Interval = std::chrono::milliseconds(20);
    tick.setInterval(Interval);
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last - Interval);
        last = now;
        if (now < end) return;
        std::erase_if(flooders, [](pid_t child) { return test::WaitForChild(child, false).has_value(); });
        if (flooders.empty()) loop.quit();
    });
    tick.start();
    loop.exec();

    const auto longestMs = std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    std::printf("%ld connections in %lld s; the event loop was late by %lld ms at most\n", (*made).load(),
                static_cast<long long>(FloodTime.count()), static_cast<long long>(longestMs.count()));
    // A flood it is, not connections refused.
    EXPECT_GT((*made).load(), 10000);
    EXPECT_LT(longest, Freeze) << longestMs.count() << " ms";
    EXPECT_EQ(shown, 0) << "nothing in the flood asked for the window";

    EXPECT_EQ(test::ClaimMeanwhile(path), Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000)) << "the later start was not heard";
}

} // namespace
