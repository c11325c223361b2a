#pragma once
// One running Wallturn per user. The first start takes a lock that it holds
// for as long as it runs, and listens on a local socket beside it in the
// user's runtime folder; a later start finds the lock held, asks the running
// one through the socket to show its window, and ends. The lock is the
// guard and the socket only the way in: whatever is put in place of the
// socket, a later start finds the lock held and does not become a second
// instance, and it says in a line why it could not reach the first.
// Nobody else can switch the guard off: only a folder that is the user's
// own and closed to others holds the lock and the socket, and connections
// that say nothing cost the running instance neither descriptors nor time.
//
// A plain local socket watched by the event loop: the guard needs nothing of
// Qt's network module, whose libraries would only lengthen every start.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

#include "app/command_line.h"

class QSocketNotifier;
class QTimer;

namespace wallturn::platform::posix {
class InstanceLock;
}

namespace wallturn::ui {

class SingleInstance {
public:
    enum class Role {
        First,  // this process is the running instance and listens
        Second, // another instance runs and has been asked to show itself
        Alone,  // no lock could be taken: run, without the guard
        // Another instance runs (it holds the lock) but cannot be asked for
        // its window: whatever is in its socket's place is not that
        // instance. Said in a line; the program ends without running.
        Unreachable,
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
    // Requests taken but not yet carried out.
    static constexpr std::size_t MaxPendingRequests = 16;
    // Connections taken in one turn of the event loop: processes that
    // connect faster than they are taken hold the window no longer than this.
    static constexpr int MaxAcceptsPerTurn = 16;
    // How long a later start waits for the running one's answer.
    static constexpr int AnswerTimeoutMs = 3000;

    explicit SingleInstance(QString socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Needs the application object (the event loop watches the socket).
    // Alone and Unreachable are told in a line on standard error, and so is
    // a first start that cannot listen or replaced what it found in the
    // socket's place. A Second start has handed `request` to the running one.
    Role Claim(app::Request request = app::Request::Show);

    // A later start that only hands a request on and never runs itself
    // (--next, ...): no lock, no event loop, no display needed.
    enum class Sent { Taken, NotRunning, Unreachable };
    // Not running and Unreachable are told in a line on standard error.
    static Sent Send(const QString& socketPath, app::Request request);

    // Run in the first instance when a later start asks for the window, and
    // for any other request, each after the turn of the event loop that
    // took it, in the order they came.
    std::function<void()> ShowRequested;
    std::function<void(app::Request)> Requested;

    // What a later start says (app::RequestLine), and what the running one
    // answers once it has taken the request: ShownAnswer to a show, else
    // TakenAnswer.
    static constexpr const char* ShowRequest = "show\n";
    static constexpr const char* ShownAnswer = "shown\n";
    static constexpr const char* TakenAnswer = "done\n";

private:
    // A later start that connected, until it has said its one line.
    struct Peer {
        int fd;
        QSocketNotifier* readable;
        QByteArray request;
        std::chrono::steady_clock::time_point accepted;
    };

    Role ClaimOrSay(app::Request request, QString& line);
    bool Listen();
    void Accept();
    void ShowSoon();
    void PerformSoon(app::Request request);
    // True while the peer's line is still to come; else it is answered,
    // closed and off the list.
    bool Read(std::list<Peer>::iterator peer, bool fromItsNotifier);
    void Drop(std::list<Peer>::iterator peer, bool fromItsNotifier);
    void DropLateRequests();
    void StopListening();

    QString path_;
    std::unique_ptr<platform::posix::InstanceLock> lock_; // held while this is the running instance
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> accepting_;
    std::list<Peer> peers_;
    std::unique_ptr<QTimer> lateRequests_;
    bool showPending_ = false;
    std::deque<app::Request> pending_;
    bool drainPending_ = false;
    bool performing_ = false;
    // The socket file as bound, so that only this one is removed at the end.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
};

} // namespace wallturn::ui
