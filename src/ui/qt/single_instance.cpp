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

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

namespace wallturn::ui {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 2000;
constexpr int LockTimeoutMs = 5000;
// A request is one line of at most this many bytes, its newline included.
constexpr qsizetype MaxRequestBytes = 64;
// How long the guard stops accepting when the process is out of descriptors.
constexpr int AcceptPauseMs = 1000;

// A folder only this user can enter, or nothing.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// False when the path does not fit into a socket address.
bool AddressOf(const QByteArray& file, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (file.isEmpty() || file.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::copy_n(file.constData(), file.size(), address.sun_path);
    return true;
}

bool SetSendTimeout(int fd, int ms)
{
    const timeval timeout{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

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
            fd_ = ::open(file_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
            if (fd_ < 0) return;
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                // The holder before removes the file as it lets go; a lock on
                // that removed file guards nothing.
                struct stat locked {}, named {};
                if (::fstat(fd_, &locked) == 0 && ::lstat(file_.constData(), &named) == 0
                    && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
                    return;
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                break;
            }
            ::close(fd_);
            fd_ = -1;
            if (std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
        }
        // Files that cannot be locked at all: no guard.
        ::close(fd_);
        fd_ = -1;
    }
    ~ClaimLock() { Release(); }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    static constexpr int LockRetryMs = 5;

    void Release()
    {
        if (fd_ < 0) return;
        // Removed while still locked: whoever waits for it sees that and
        // opens the next one.
        ::unlink(file_.constData());
        ::close(fd_);
        fd_ = -1;
    }

    QByteArray file_;
    int fd_ = -1;
};

enum class Answer {
    Asked,         // a running instance took the request
    NobodyListens, // no socket, or one left behind by a program that died
    Unreachable,   // something listens but did not take the connection
};

Answer AskRunningInstance(const QByteArray& file)
{
    sockaddr_un address{};
    if (!AddressOf(file, address)) return Answer::Unreachable;
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) return Answer::Unreachable;
    // A connect waits for room in the listener's queue at most this long.
    if (!SetSendTimeout(fd.Get(), ConnectTimeoutMs)) return Answer::Unreachable;
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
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
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QStringLiteral("/wallturn.socket");

    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/wallturn-" + QByteArray::number(::geteuid());
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!IsPrivateFolder(own)) return {};
    return QFile::decodeName(own) + QStringLiteral("/wallturn.socket");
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
    if (path_.isEmpty()) return Role::Alone;
    // Two starts at the same moment must not both take the socket over.
    const ClaimLock lock(QFile::encodeName(path_) + ".lock", LockTimeoutMs);
    if (!lock.Held()) return Role::Alone;

    switch (AskRunningInstance(QFile::encodeName(path_))) {
    case Answer::Asked:
        return Role::Second;
    case Answer::Unreachable:
        return Role::Alone;
    case Answer::NobodyListens:
        break;
    }
    return Listen() ? Role::First : Role::Alone;
}

bool SingleInstance::Listen()
{
    const QByteArray file = QFile::encodeName(path_);
    sockaddr_un address{};
    if (!AddressOf(file, address)) return false;
    // Nobody answers on the socket: whatever file is there was left behind.
    if (::unlink(file.constData()) != 0 && errno != ENOENT) return false;

    // Bound in a folder of its own and moved into place once only the user
    // may use it: the socket is never reachable with looser permissions.
    QByteArray staging = file.left(file.lastIndexOf('/') + 1) + ".wallturn-XXXXXX";
    if (::mkdtemp(staging.data()) == nullptr) return false;
    const QByteArray bound = staging + "/s";
    sockaddr_un boundAddress{};
    Descriptor fd(AddressOf(bound, boundAddress) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
                                                  : -1);
    const bool listening = fd.Get() >= 0
        && ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&boundAddress), sizeof boundAddress) == 0
        && ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd.Get(), SOMAXCONN) == 0
        && ::rename(bound.constData(), file.constData()) == 0;
    if (!listening) ::unlink(bound.constData());
    ::rmdir(staging.constData());
    if (!listening) return false;

    struct stat info {};
    if (::lstat(file.constData(), &info) == 0) {
        socketDevice_ = info.st_dev;
        socketInode_ = info.st_ino;
    }
    listener_ = fd.Release();
    accepting_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(accepting_.get(), &QSocketNotifier::activated, accepting_.get(), [this] { Accept(); });
    return true;
}

void SingleInstance::Accept()
{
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
            return;
        }
        const auto peer = peers_.insert(peers_.end(), Peer{fd, new QSocketNotifier(fd, QSocketNotifier::Read), {}});
        QObject::connect(peer->readable, &QSocketNotifier::activated, peer->readable, [this, peer] { Read(peer); });
    }
}

void SingleInstance::Read(std::list<Peer>::iterator peer)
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
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // the rest is still to come
        break; // the peer hung up, or the connection failed
    }
    // One short line per connection; anything else is dropped.
    const qsizetype lineEnd = peer->request.indexOf('\n');
    const bool show = lineEnd >= 0 && peer->request.left(lineEnd + 1) == ShowRequest;
    Close(*peer);
    peers_.erase(peer);
    // Last: showing the window may run the event loop, which may come here again.
    if (show && ShowRequested) ShowRequested();
}

void SingleInstance::Close(Peer& peer)
{
    // Called from the notifier's own signal, so it goes once that is done.
    peer.readable->setEnabled(false);
    peer.readable->deleteLater();
    ::close(peer.fd);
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
