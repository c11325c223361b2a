#include "ui/qt/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/posix/local_socket_address.h"

namespace wallturn::ui {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 2000;
constexpr int LockTimeoutMs = 5000;
// A request is one line of at most this many bytes, its newline included.
constexpr qsizetype MaxRequestBytes = 64;
// How long the guard stops accepting when the process is out of descriptors.
constexpr int AcceptPauseMs = 1000;

// How often connections that have not said their line are looked at.
constexpr int LateRequestCheckMs = 250;

using platform::posix::Descriptor;
using platform::posix::LocalSocketAddress;

// A folder that is the user's own, not a link, with mode 0700: nobody else
// can put a socket of theirs or a link in it, or remove ours.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// Makes `path` when it is missing (its parent must exist); true when it is
// then a private folder.
bool MakePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken bits: the folder is ours, made just now.
        ::chmod(path.constData(), 0700);
    } else if (errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

bool IsAbsolute(const QByteArray& path) { return path.startsWith('/'); }

// "$XDG_CACHE_HOME/wallturn" or "~/.cache/wallturn", the cache folder made
// when missing; empty without a home.
QByteArray CacheFolder()
{
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!IsAbsolute(cache)) {
        const QByteArray home = qgetenv("HOME");
        if (!IsAbsolute(home)) return {};
        cache = home + "/.cache";
    }
    if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) return {};
    return cache + "/wallturn";
}

bool SetSendTimeout(int fd, int ms)
{
    const timeval timeout{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0;
}

// Held while a start claims the socket, so that two starts at the same
// moment cannot both take it over. A lock on an open file: the system lets
// it go with a process that dies, so none is ever left behind, and unlike a
// lock file with the owner's details in it, nothing is written and synced
// to disk on every start.
class ClaimLock {
public:
    ClaimLock(const QByteArray& file, int timeoutMs) : file_(file)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            fd_ = Descriptor(::open(file_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
            if (!fd_.Valid()) return;
            if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) {
                // The holder before removes the file as it lets go; a lock on
                // that removed file guards nothing.
                struct stat locked {}, named {};
                if (::fstat(fd_.Get(), &locked) == 0 && ::lstat(file_.constData(), &named) == 0
                    && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
                    return;
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                break;
            }
            fd_.Close();
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
        }
        // Files that cannot be locked at all: no guard.
        fd_.Close();
    }
    ~ClaimLock() { Release(); }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    bool Held() const { return fd_.Valid(); }

private:
    static constexpr int LockRetryMs = 5;

    void Release()
    {
        if (!fd_.Valid()) return;
        // Removed while still locked: whoever waits for it sees that and
        // opens the next one.
        ::unlink(file_.constData());
        fd_.Close();
    }

    QByteArray file_;
    Descriptor fd_;
};

enum class Answer {
    Asked,         // a running instance took the request
    NobodyListens, // no socket, or one left behind by a program that died
    Unreachable,   // something listens but did not take the connection
};

Answer AskRunningInstance(const QByteArray& file)
{
    const LocalSocketAddress address(file.toStdString());
    if (!address.Valid()) return Answer::Unreachable;
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) return Answer::Unreachable;
    // A connect waits for room in the listener's queue at most this long.
    if (!SetSendTimeout(fd.Get(), ConnectTimeoutMs)) return Answer::Unreachable;
    if (::connect(fd.Get(), address.Get(), address.Size()) != 0) {
        // A busy or interrupted connect may well have a live instance at the
        // other end, whose socket must not be taken from it.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT || errno == EINTR)
            return Answer::Unreachable;
        return Answer::NobodyListens;
    }
    SetSendTimeout(fd.Get(), WriteTimeoutMs);
    const QByteArray request(SingleInstance::ShowRequest);
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd.Get(), request.constData() + sent, static_cast<size_t>(request.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += n;
    }
    return Answer::Asked;
}

} // namespace

QString SingleInstance::DefaultSocketPath()
{
    const auto socketIn = [](const QByteArray& folder) { return QFile::decodeName(folder) + QStringLiteral("/wallturn.socket"); };
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (IsAbsolute(runtime) && IsPrivateFolder(runtime)) return socketIn(runtime);

    // Anyone may make this name first; then it is not ours.
    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/wallturn-" + QByteArray::number(::geteuid());
    if (MakePrivateFolder(own)) return socketIn(own);

    const QByteArray cache = CacheFolder();
    if (!cache.isEmpty() && MakePrivateFolder(cache)) return socketIn(cache);
    return {};
}

SingleInstance::SingleInstance(QString socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance()
{
    for (Peer& peer : peers_) {
        delete peer.readable;
        ::close(peer.fd);
    }
    StopListening();
}

SingleInstance::Role SingleInstance::Claim()
{
    QString reason;
    const Role role = ClaimOrSay(reason);
    if (role == Role::Alone) {
        std::fprintf(stderr, "wallturn: the one-instance guard could not be set up (%s); running without it\n",
                     reason.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    return role;
}

SingleInstance::Role SingleInstance::ClaimOrSay(QString& reason)
{
    if (path_.isEmpty()) {
        reason = QStringLiteral("no folder only this user may use was found for its socket");
        return Role::Alone;
    }
    if (!LocalSocketAddress(QFile::encodeName(path_).toStdString()).Valid()) {
        reason = QStringLiteral("no socket address can be made of %1").arg(path_);
        return Role::Alone;
    }
    // Two starts at the same moment must not both take the socket over.
    const ClaimLock lock(QFile::encodeName(path_) + ".lock", LockTimeoutMs);
    if (!lock.Held()) {
        reason = QStringLiteral("the lock %1.lock cannot be taken").arg(path_);
        return Role::Alone;
    }

    switch (AskRunningInstance(QFile::encodeName(path_))) {
    case Answer::Asked:
        return Role::Second;
    case Answer::Unreachable:
        reason = QStringLiteral("something holds %1 and does not answer").arg(path_);
        return Role::Alone;
    case Answer::NobodyListens:
        break;
    }
    if (Listen()) return Role::First;
    reason = QStringLiteral("cannot listen on %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
    return Role::Alone;
}

bool SingleInstance::Listen()
{
    const QByteArray file = QFile::encodeName(path_);
    // Nobody answers on the socket: whatever file is there was left behind.
    if (::unlink(file.constData()) != 0 && errno != ENOENT) return false;

    // Bound in a folder of its own and moved into place once only the user
    // may use it: the socket is never reachable with looser permissions.
    QByteArray staging = file.left(file.lastIndexOf('/') + 1) + ".wallturn-XXXXXX";
    if (::mkdtemp(staging.data()) == nullptr) return false;
    const QByteArray bound = staging + "/s";
    bool listening = false;
    {
        // A long path is reached through the staging folder's descriptor.
        const LocalSocketAddress boundAddress(bound.toStdString());
        Descriptor fd(boundAddress.Valid() ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1);
        listening = fd.Get() >= 0 && ::bind(fd.Get(), boundAddress.Get(), boundAddress.Size()) == 0
            && ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd.Get(), SOMAXCONN) == 0
            && ::rename(bound.constData(), file.constData()) == 0;
        const int error = errno;
        if (!listening) ::unlink(bound.constData());
        ::rmdir(staging.constData());
        errno = error;
        if (listening) listener_ = fd.Release();
    }
    if (!listening) return false;

    struct stat info {};
    if (::lstat(file.constData(), &info) == 0) {
        socketDevice_ = info.st_dev;
        socketInode_ = info.st_ino;
    }
    accepting_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(accepting_.get(), &QSocketNotifier::activated, accepting_.get(), [this] { Accept(); });
    lateRequests_ = std::make_unique<QTimer>();
    lateRequests_->setInterval(LateRequestCheckMs);
    QObject::connect(lateRequests_.get(), &QTimer::timeout, lateRequests_.get(), [this] { DropLateRequests(); });
    return true;
}

void SingleInstance::Accept()
{
    bool show = false;
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the waiting connection would
                // wake the loop at once again; try a little later.
                accepting_->setEnabled(false);
                QTimer::singleShot(AcceptPauseMs, accepting_.get(), [this] { accepting_->setEnabled(true); });
            }
            break;
        }
        // A flood of connections that say nothing holds at most a few
        // descriptors, and a real start behind it is still heard.
        if (peers_.size() >= MaxPendingPeers) Drop(peers_.begin(), false);
        const auto peer = peers_.insert(peers_.end(), Peer{fd, nullptr, {}, std::chrono::steady_clock::now()});
        // A later start says its line as it connects: most requests are
        // there already.
        const Request request = Read(peer, false);
        if (request != Request::Pending) {
            show = show || request == Request::Show;
            continue;
        }
        peer->readable = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(peer->readable, &QSocketNotifier::activated, peer->readable, [this, peer] {
            // Last: showing the window may run the event loop, which may
            // come here again.
            if (Read(peer, true) == Request::Show && ShowRequested) ShowRequested();
        });
        if (!lateRequests_->isActive()) lateRequests_->start();
    }
    if (show && ShowRequested) ShowRequested();
}

SingleInstance::Request SingleInstance::Read(std::list<Peer>::iterator peer, bool fromItsNotifier)
{
    char chunk[MaxRequestBytes];
    while (peer->request.size() < MaxRequestBytes && !peer->request.contains('\n')) {
        const ssize_t n =
            ::recv(peer->fd, chunk, static_cast<size_t>(MaxRequestBytes - peer->request.size()), 0);
        if (n > 0) {
            peer->request.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Request::Pending; // the rest is still to come
        break; // the peer hung up, or the connection failed
    }
    // One short line per connection; anything else is dropped.
    const qsizetype lineEnd = peer->request.indexOf('\n');
    const bool show = lineEnd >= 0 && peer->request.left(lineEnd + 1) == ShowRequest;
    Drop(peer, fromItsNotifier);
    return show ? Request::Show : Request::Other;
}

void SingleInstance::Drop(std::list<Peer>::iterator peer, bool fromItsNotifier)
{
    if (fromItsNotifier) {
        // It goes once its own signal is done.
        peer->readable->setEnabled(false);
        peer->readable->deleteLater();
    } else {
        // At once: a flood would pile up thousands waiting for deletion.
        delete peer->readable;
    }
    ::close(peer->fd);
    peers_.erase(peer);
}

void SingleInstance::DropLateRequests()
{
    const auto cutoff = std::chrono::steady_clock::now() - std::chrono::milliseconds(RequestTimeoutMs);
    // Oldest first: the list is in the order of arrival.
    while (!peers_.empty() && peers_.front().accepted <= cutoff) Drop(peers_.begin(), false);
    if (peers_.empty()) lateRequests_->stop();
}

void SingleInstance::StopListening()
{
    accepting_.reset();
    if (listener_ < 0) return;
    // Only the socket this instance made: a later one that took over a
    // socket this instance could no longer answer on stays.
    const QByteArray file = QFile::encodeName(path_);
    struct stat info {};
    if (::lstat(file.constData(), &info) == 0 && info.st_dev == socketDevice_ && info.st_ino == socketInode_)
        ::unlink(file.constData());
    ::close(listener_);
    listener_ = -1;
}

} // namespace wallturn::ui
