#pragma once
// What the one-instance tests do beside the guard: sockets of their own at a
// path, and a later start made in the test's own process.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include "ui/qt/single_instance.h"

namespace wallturn::test {

inline sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// A socket bound to `path`, and one that also listens there.
inline int BoundTo(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    return fd;
}

inline int ListenOn(const std::string& path, int backlog = 8)
{
    const int fd = BoundTo(path);
    EXPECT_EQ(::listen(fd, backlog), 0);
    return fd;
}

// A later start in this process. It waits for the running instance's
// answer, which this thread's event loop gives, running as the program runs
// it: the later start claims on a thread of its own meanwhile.
inline ui::SingleInstance::Role ClaimMeanwhile(const QString& path)
{
    std::future<ui::SingleInstance::Role> role = std::async(std::launch::async, [path] {
        ui::SingleInstance later(path);
        return later.Claim();
    });
    const auto claimed = [&] { return role.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (claimed()) loop.quit();
    });
    look.start(5);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(claimed()) << "the later start did not end within 15 s";
    return role.get();
}

} // namespace wallturn::test
