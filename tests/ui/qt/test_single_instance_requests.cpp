// The requests of the command line on the one-instance socket: each reaches
// the running instance once and in order, none is taken with none running,
// and those that pile up while one holds the event loop are refused beyond
// a few.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "single_instance_peers.h"
#include "support/temp_dir.h"
#include "ui/qt/single_instance.h"

namespace {

using namespace wallturn;
using app::Request;
using ui::SingleInstance;
using Sent = SingleInstance::Sent;

class Requests : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all); }

    // `requests` sent one after the other by a later start on a thread of
    // its own, while this thread's event loop runs.
    std::vector<Sent> SendMeanwhile(const std::vector<Request>& requests)
    {
        std::future<std::vector<Sent>> sent = std::async(std::launch::async, [this, requests] {
            std::vector<Sent> results;
            for (const Request request : requests)
                results.push_back(SingleInstance::Send(path, request));
            return results;
        });
        const auto done = [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        EXPECT_TRUE(QTest::qWaitFor(done, 15000)) << "the later starts did not end within 15 s";
        return sent.get();
    }

    test::TempDir runtime;
    QString path = QFile::decodeName(runtime.Path().c_str()) + QStringLiteral("/wallturn.socket");
};

TEST_F(Requests, EachReachesTheRunningInstanceOnceAndInOrder)
{
    SingleInstance first(path);
    std::vector<Request> heard;
    int shown = 0;
    first.ShowRequested = [&] { ++shown; };
    first.Requested = [&](Request request) { heard.push_back(request); };
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);

    const std::vector<Request> sent{Request::Next, Request::Next, Request::Pause, Request::Previous,
                                    Request::TogglePause, Request::Resume, Request::Quit};
    EXPECT_EQ(SendMeanwhile(sent), std::vector<Sent>(sent.size(), Sent::Taken));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == sent.size(); }, 5000));
    EXPECT_EQ(heard, sent) << "not merged as shows are";
    EXPECT_EQ(shown, 0);

    // A start with --hidden finds it running and asks nothing of it.
    EXPECT_EQ(SendMeanwhile({Request::Hello, Request::Show}), (std::vector<Sent>{Sent::Taken, Sent::Taken}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(heard.size(), sent.size());
}

TEST_F(Requests, NoneIsTakenWithoutARunningInstance)
{
    EXPECT_EQ(SingleInstance::Send(path, Request::Next), Sent::NotRunning) << "no socket";
    EXPECT_EQ(SingleInstance::Send(QString(), Request::Next), Sent::NotRunning) << "no folder for one";
    {
        // A socket left behind by an instance that died.
        const int stale = test::BoundTo(path.toStdString());
        ::close(stale);
        EXPECT_EQ(SingleInstance::Send(path, Request::Next), Sent::NotRunning);
    }
    std::filesystem::remove(path.toStdString());
    // Something else listening there is no Wallturn: it is told, not taken.
    const int other = test::ListenOn(path.toStdString());
    std::future<Sent> sent = std::async(std::launch::async, [this] { return SingleInstance::Send(path, Request::Next); });
    const int accepted = ::accept(other, nullptr, nullptr);
    ::close(accepted); // hangs up without an answer
    EXPECT_EQ(sent.get(), Sent::Unreachable);
    ::close(other);
}

TEST_F(Requests, ThosePilingUpWhileOneHoldsTheEventLoopAreRefusedBeyondAFew)
{
    SingleInstance first(path);
    int heard = 0;
    std::vector<Sent> meanwhile;
    first.Requested = [&](Request) {
        // The first one shows a box, as a refused write does, and the
        // event loop runs in it while the rest come.
        if (++heard == 1)
            meanwhile = SendMeanwhile(std::vector<Request>(SingleInstance::MaxPendingRequests + 10, Request::Next));
    };
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    EXPECT_EQ(SendMeanwhile({Request::Next}), std::vector<Sent>{Sent::Taken});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !meanwhile.empty(); }, 15000));
    std::vector<Sent> expected(SingleInstance::MaxPendingRequests, Sent::Taken);
    expected.resize(SingleInstance::MaxPendingRequests + 10, Sent::Unreachable);
    EXPECT_EQ(meanwhile, expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard == 1 + static_cast<int>(SingleInstance::MaxPendingRequests); },
                                5000));
    // Once that box is gone, requests are taken again.
    EXPECT_EQ(SendMeanwhile({Request::Next}), std::vector<Sent>{Sent::Taken});
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard == 2 + static_cast<int>(SingleInstance::MaxPendingRequests); },
                                5000));
}

} // namespace
