#pragma once
// One running Wallturn per user. The first start listens on a local socket in
// the user's runtime folder; a later start finds it, asks it to show its
// window and ends. A socket left behind by a program that died is taken over.
// Nobody else can switch the guard off: only a folder that is the user's
// own and closed to others holds the socket, and connections that say
// nothing cost the running instance neither descriptors nor time.
//
// A plain local socket watched by the event loop: the guard needs nothing of
// Qt's network module, whose libraries would only lengthen every start.
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace wallturn::ui {

class SingleInstance {
public:
    enum class Role {
        First,  // this process is the running instance and listens
        Second, // another instance runs and has been asked to show itself
        Alone,  // no socket could be set up: run, without the guard
    };

    // The socket in $XDG_RUNTIME_DIR, or else in a folder of our own under
    // the temporary folder, or else (someone else took that name) under the
    // user's cache folder. Each is used only when it is a folder, not a
    // link, owned by the user with mode 0700; the last two are made so when
    // missing. Empty when none can be used.
    static QString DefaultSocketPath();

    // A later start that has not said its line within this time is hung up
    // on; at most this many wait at once, the longest waiting making room.
    static constexpr int RequestTimeoutMs = 1000;
    static constexpr std::size_t MaxPendingPeers = 16;

    explicit SingleInstance(QString socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Needs the application object (the event loop watches the socket).
    // Alone is told in a line on standard error.
    Role Claim();

    // Runs in the first instance when a later start asks for the window.
    std::function<void()> ShowRequested;

    static constexpr const char* ShowRequest = "show\n";

private:
    // A later start that connected, until it has said its one line.
    struct Peer {
        int fd;
        QSocketNotifier* readable;
        QByteArray request;
        std::chrono::steady_clock::time_point accepted;
    };

    // What a peer asked; all but Pending leave it closed and off the list.
    enum class Request { Pending, Show, Other };

    Role ClaimOrSay(QString& reason);
    bool Listen();
    void Accept();
    Request Read(std::list<Peer>::iterator peer, bool fromItsNotifier);
    void Drop(std::list<Peer>::iterator peer, bool fromItsNotifier);
    void DropLateRequests();
    void StopListening();

    QString path_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> accepting_;
    std::list<Peer> peers_;
    std::unique_ptr<QTimer> lateRequests_;
    // The socket file as bound, so that only this one is removed at the end.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
};

} // namespace wallturn::ui
