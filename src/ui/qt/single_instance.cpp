#include "ui/qt/single_instance.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

namespace wallturn::ui {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 2000;
constexpr int LockTimeoutMs = 5000;
constexpr qint64 MaxRequestBytes = 64;

// A folder only this user can enter, or nothing.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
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

SingleInstance::SingleInstance(QString socketPath) : path_(std::move(socketPath))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { Accept(); });
}

SingleInstance::~SingleInstance()
{
    server_.close();
}

SingleInstance::Role SingleInstance::Claim()
{
    if (path_.isEmpty()) return Role::Alone;
    // Two starts at the same moment must not both take the socket over.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(LockTimeoutMs)) return Role::Alone;

    QLocalSocket running;
    running.connectToServer(path_);
    if (running.waitForConnected(ConnectTimeoutMs)) {
        running.write(ShowRequest);
        running.waitForBytesWritten(WriteTimeoutMs);
        running.disconnectFromServer();
        return Role::Second;
    }
    return Listen() ? Role::First : Role::Alone;
}

bool SingleInstance::Listen()
{
    // Nobody answers on the socket: whatever file is there was left behind.
    QLocalServer::removeServer(path_);
    return server_.listen(path_);
}

void SingleInstance::Accept()
{
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
            // One line per connection, and a short one; anything else is dropped.
            if (!peer->canReadLine() && peer->bytesAvailable() < MaxRequestBytes) return;
            const QByteArray request = peer->readLine(MaxRequestBytes);
            peer->disconnectFromServer();
            if (request.startsWith(ShowRequest) && ShowRequested) ShowRequested();
        });
    }
}

} // namespace wallturn::ui
