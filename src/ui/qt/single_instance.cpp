#include "ui/qt/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include <fcntl.h>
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

#include "platform/posix/instance_lock.h"
#include "platform/posix/local_socket_address.h"

namespace wallturn::ui {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 2000;
constexpr std::chrono::milliseconds LockTimeout{5000};
// A request is one line of at most this many bytes, its newline included,
// and so is an answer.
constexpr qsizetype MaxRequestBytes = app::MaxRequestLineBytes;
constexpr qsizetype MaxAnswerBytes = 16;
// How long the guard stops accepting when the process is out of descriptors.
constexpr int AcceptPauseMs = 1000;

// Whether the process at the other end of `fd` runs as this user.
bool FromThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
        && peer.uid == ::geteuid();
}

// How often connections that have not said their line are looked at.
constexpr int LateRequestCheckMs = 250;

using platform::posix::Descriptor;
using platform::posix::InstanceLock;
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

bool SetReceiveTimeout(int fd, std::chrono::milliseconds left)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::max(left, std::chrono::milliseconds(1)));
    const timeval timeout{static_cast<time_t>(us.count() / 1000000), static_cast<suseconds_t>(us.count() % 1000000)};
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What a file that is not a socket is, for a message.
QString KindOf(mode_t mode)
{
    if (S_ISREG(mode)) return QStringLiteral("a regular file");
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISLNK(mode)) return QStringLiteral("a symbolic link, which is not followed");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    return QStringLiteral("a device");
}

// What a start found where the running instance's socket is.
struct Found {
    enum class Kind {
        Shown,     // a running instance, which took the request
        Nothing,   // no file at all
        Stale,     // a socket nobody listens on, as a program that died leaves it
        Something, // anything else, which is no running instance of ours
    };
    Kind kind;
    QString what; // what it is, for a message
};

// Reads one short line from a connected socket until `deadline`: empty when
// none came, or the connection ended first.
QByteArray ReadAnswer(int fd, std::chrono::steady_clock::time_point deadline, bool& timedOut)
{
    QByteArray answer;
    char chunk[MaxAnswerBytes];
    timedOut = false;
    while (answer.size() < MaxAnswerBytes && !answer.contains('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !SetReceiveTimeout(fd, left)) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::recv(fd, chunk, static_cast<size_t>(MaxAnswerBytes - answer.size()), 0);
        if (n > 0) {
            answer.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    return answer;
}

// One line on standard error.
void Say(const QString& line)
{
    std::fprintf(stderr, "wallturn: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

const char* AnswerTo(app::Request request)
{
    return request == app::Request::Show ? SingleInstance::ShownAnswer : SingleInstance::TakenAnswer;
}

// Hands `request` to whatever is at `file`. The file is opened, not
// followed through a link, and connected to as the very file that was
// looked at: it must be a socket of this user, listened on by a process of
// this user that answers as Wallturn does.
Found AskRunningInstance(const QByteArray& file, app::Request what)
{
    const Descriptor socketFile(::open(file.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!socketFile.Valid()) {
        if (errno == ENOENT) return {Found::Kind::Nothing, QStringLiteral("missing")};
        return {Found::Kind::Something, QStringLiteral("a file that cannot be opened (%1)").arg(ErrorText(errno))};
    }
    struct stat info {};
    if (::fstat(socketFile.Get(), &info) != 0)
        return {Found::Kind::Something, QStringLiteral("a file that cannot be examined (%1)").arg(ErrorText(errno))};
    if (!S_ISSOCK(info.st_mode)) return {Found::Kind::Something, KindOf(info.st_mode)};
    if (info.st_uid != ::geteuid())
        return {Found::Kind::Something, QStringLiteral("a socket of user %1").arg(info.st_uid)};

    const LocalSocketAddress address(LocalSocketAddress::OpenFile{socketFile.Get()});
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A connect waits for room in the listener's queue at most this long.
    if (!address.Valid() || !fd.Valid() || !SetSendTimeout(fd.Get(), ConnectTimeoutMs))
        return {Found::Kind::Something, QStringLiteral("a socket that cannot be reached (%1)").arg(ErrorText(errno))};
    if (::connect(fd.Get(), address.Get(), address.Size()) != 0) {
        if (errno == ECONNREFUSED) return {Found::Kind::Stale, QStringLiteral("a socket nobody listens on")};
        // A busy or interrupted connect may well have a live instance at the
        // other end, whose socket must not be taken from it.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT || errno == EINTR)
            return {Found::Kind::Something,
                    QStringLiteral("a socket whose listener did not take the connection within %1 s")
                        .arg(ConnectTimeoutMs / 1000)};
        return {Found::Kind::Something, QStringLiteral("a socket that cannot be reached (%1)").arg(ErrorText(errno))};
    }
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::geteuid())
        return {Found::Kind::Something, QStringLiteral("a socket listened on by process %1 of user %2")
                                            .arg(peer.pid)
                                            .arg(peer.uid)};

    SetSendTimeout(fd.Get(), WriteTimeoutMs);
    const QByteArray request = QByteArray::fromStdString(app::RequestLine(what));
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd.Get(), request.constData() + sent, static_cast<size_t>(request.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += n;
    }
    bool timedOut = false;
    const QByteArray answer = ReadAnswer(
        fd.Get(), std::chrono::steady_clock::now() + std::chrono::milliseconds(SingleInstance::AnswerTimeoutMs),
        timedOut);
    if (answer == AnswerTo(what)) return {Found::Kind::Shown, {}};
    if (timedOut)
        return {Found::Kind::Something, QStringLiteral("a socket of process %1, which did not answer within %2 s")
                                            .arg(peer.pid)
                                            .arg(SingleInstance::AnswerTimeoutMs / 1000)};
    return {Found::Kind::Something,
            QStringLiteral("a socket of process %1, which does not answer as Wallturn does").arg(peer.pid)};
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
    // The lock last: until then no later start takes this instance's place.
    lock_.reset();
}

SingleInstance::Role SingleInstance::Claim(app::Request request)
{
    QString line;
    const Role role = ClaimOrSay(request, line);
    if (!line.isEmpty()) Say(line);
    return role;
}

SingleInstance::Sent SingleInstance::Send(const QString& socketPath, app::Request request)
{
    const QByteArray file = QFile::encodeName(socketPath);
    const Found found = socketPath.isEmpty() ? Found{Found::Kind::Nothing, {}} : AskRunningInstance(file, request);
    switch (found.kind) {
    case Found::Kind::Shown: return Sent::Taken;
    case Found::Kind::Nothing:
    case Found::Kind::Stale:
        std::fprintf(stderr, "%s\n", app::NotRunningLine().c_str());
        std::fflush(stderr);
        return Sent::NotRunning;
    case Found::Kind::Something: break;
    }
    Say(QStringLiteral("the running Wallturn cannot be reached: %1 is %2").arg(socketPath, found.what));
    return Sent::Unreachable;
}

SingleInstance::Role SingleInstance::ClaimOrSay(app::Request request, QString& line)
{
    const auto alone = [&line](const QString& reason) {
        line = QStringLiteral("the one-instance guard could not be set up (%1); running without it").arg(reason);
        return Role::Alone;
    };
    if (path_.isEmpty()) return alone(QStringLiteral("no folder only this user may use was found for its socket"));
    const QByteArray file = QFile::encodeName(path_);
    if (!LocalSocketAddress(file.toStdString()).Valid())
        return alone(QStringLiteral("no socket address can be made of %1").arg(path_));
    // Two starts at the same moment take turns from here on.
    auto lock = std::make_unique<InstanceLock>((file + ".lock").toStdString(), LockTimeout);
    if (lock->Get() == InstanceLock::State::Unusable || lock->Get() == InstanceLock::State::TimedOut)
        return alone(QString::fromLocal8Bit(lock->Failure().c_str()));

    // Also when this start took the lock: one whose lock file was removed
    // while it ran still answers here.
    const Found found = AskRunningInstance(file, request);
    if (found.kind == Found::Kind::Shown) return Role::Second;
    if (lock->Get() == InstanceLock::State::AnotherRuns) {
        line = QStringLiteral("Wallturn already runs, but cannot be asked for its window: %1 is %2; not starting a "
                              "second one")
                   .arg(path_, found.what);
        return Role::Unreachable;
    }

    // This is the running instance now; whatever is at the socket's name is
    // none.
    lock_ = std::move(lock);
    if (!Listen()) {
        line = QStringLiteral("cannot listen on %1 (%2); starting Wallturn again will not bring this window back")
                   .arg(path_, ErrorText(errno));
    } else if (found.kind == Found::Kind::Something) {
        line = QStringLiteral("%1 was %2; it is replaced by this instance's socket").arg(path_, found.what);
    }
    lock_->EndClaim();
    return Role::First;
}

bool SingleInstance::Listen()
{
    const QByteArray file = QFile::encodeName(path_);
    // No instance answers there: whatever is at the name goes, an empty
    // folder too; a link goes itself, never what it leads to.
    if (::unlink(file.constData()) != 0 && errno != ENOENT
        && !((errno == EISDIR || errno == EPERM) && ::rmdir(file.constData()) == 0))
        return false;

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
    // A bounded number in one turn of the event loop, so that processes that
    // connect as fast as they can hold it, and the window with it, no longer
    // than that; those still waiting are taken at the next turn.
    for (int taken = 0; taken < MaxAcceptsPerTurn; ++taken) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 && !FromThisUser(fd)) {
            // Only the user's own processes ask anything of the program, also
            // where the socket's folder let someone else (root) in.
            ::close(fd);
            continue;
        }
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
        // A flood of connections that say nothing holds at most a few
        // descriptors, and a real start behind it is still heard.
        if (peers_.size() >= MaxPendingPeers) Drop(peers_.begin(), false);
        const auto peer = peers_.insert(peers_.end(), Peer{fd, nullptr, {}, std::chrono::steady_clock::now()});
        // A later start says its line as it connects: most requests are
        // there already.
        if (!Read(peer, false)) continue;
        peer->readable = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(peer->readable, &QSocketNotifier::activated, peer->readable, [this, peer] { Read(peer, true); });
        if (!lateRequests_->isActive()) lateRequests_->start();
    }
}

void SingleInstance::PerformSoon(app::Request request)
{
    // After the turn, as a show. One at a time: a request may show a box,
    // which runs the event loop, and those that come meanwhile wait for it
    // to close.
    pending_.push_back(request);
    if (drainPending_ || performing_) return;
    drainPending_ = true;
    QTimer::singleShot(0, accepting_.get(), [this] {
        drainPending_ = false;
        performing_ = true;
        struct Done {
            bool& performing;
            ~Done() { performing = false; }
        } done{performing_};
        while (!pending_.empty()) {
            const app::Request next = pending_.front();
            pending_.pop_front();
            if (Requested) Requested(next);
        }
    });
}

void SingleInstance::ShowSoon()
{
    // Once however many asked in the same turn of the event loop, and after
    // it: showing the window may run the event loop, which may come back here.
    if (showPending_) return;
    showPending_ = true;
    QTimer::singleShot(0, accepting_.get(), [this] {
        showPending_ = false;
        if (ShowRequested) ShowRequested();
    });
}

bool SingleInstance::Read(std::list<Peer>::iterator peer, bool fromItsNotifier)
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
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true; // the rest is still to come
        break; // the peer hung up, or the connection failed
    }
    // One short line per connection; anything else is dropped.
    const qsizetype lineEnd = peer->request.indexOf('\n');
    std::optional<app::Request> request =
        lineEnd >= 0 ? app::RequestFromLine(peer->request.left(lineEnd + 1).toStdString()) : std::nullopt;
    // Requests that pile up while one of them holds the event loop (an
    // error box) are refused beyond a few: the later start is not answered.
    if (request && *request != app::Request::Show && *request != app::Request::Hello
        && pending_.size() >= MaxPendingRequests)
        request.reset();
    // Answered before the request is carried out: the later start need not
    // wait for that.
    if (request) {
        const char* answer = AnswerTo(*request);
        (void)::send(peer->fd, answer, std::strlen(answer), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    Drop(peer, fromItsNotifier);
    if (!request) return false;
    if (*request == app::Request::Show)
        ShowSoon();
    else if (*request != app::Request::Hello)
        PerformSoon(*request);
    return false;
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
    // Only the socket this instance made: whatever was put in its place stays.
    const QByteArray file = QFile::encodeName(path_);
    struct stat info {};
    if (::lstat(file.constData(), &info) == 0 && info.st_dev == socketDevice_ && info.st_ino == socketInode_)
        ::unlink(file.constData());
    ::close(listener_);
    listener_ = -1;
}

} // namespace wallturn::ui
