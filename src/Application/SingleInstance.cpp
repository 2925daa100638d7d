#include "Application/SingleInstance.h"

#include "Persistence/AppPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace corvalo {

namespace {

// A peer that says nothing useful within this time is dropped.
constexpr int requestTimeoutMilliseconds = 2000;
// Longer than the one request and its line feed: anything longer is not a request.
constexpr qsizetype maximumRequestBytes = 64;

QString fileIn(const QString& folder, const QString& suffix) {
    return QDir(folder).filePath(AppPaths::bundleIdentifier + suffix);
}

} // namespace

const QByteArray SingleInstance::reopenRequest = QByteArrayLiteral("reopen");
const QByteArray SingleInstance::acknowledgement = QByteArrayLiteral("ok");

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime;
    }
    const auto root = AppPaths::root();
    return root ? *root : QString();
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder), m_lock(fileIn(folder, QStringLiteral(".lock"))) {
    // The lock belongs to its process for as long as that process runs, however long.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
    }
    if (m_lock.isLocked()) {
        m_lock.unlock();
    }
}

QString SingleInstance::lockFilePath() const {
    return fileIn(m_folder, QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const {
    return fileIn(m_folder, QStringLiteral(".socket"));
}

Expected<SingleInstance::Role, QString> SingleInstance::claim() {
    if (m_folder.isEmpty()) {
        return QStringLiteral("no runtime or data folder for the instance lock");
    }
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            return Role::secondary;
        }
        return QStringLiteral("the instance lock %1 cannot be created").arg(lockFilePath());
    }
    // Holding the lock means no other run listens: a socket file still there is stale.
    QLocalServer::removeServer(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        const QString reason = m_server->errorString();
        m_server.reset();
        m_lock.unlock();
        return QStringLiteral("cannot listen on %1: %2").arg(socketPath(), reason);
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::primary;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QTimer::singleShot(requestTimeoutMilliseconds, peer, [peer] { peer->abort(); });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > maximumRequestBytes) {
                    peer->abort();
                }
                return;
            }
            const QByteArray line = peer->readLine(maximumRequestBytes + 1);
            if (line != reopenRequest + '\n') {
                peer->abort();
                return;
            }
            peer->write(acknowledgement + '\n');
            peer->flush();
            peer->disconnectFromServer();
            Q_EMIT reopenRequested();
        });
    }
}

bool SingleInstance::askRunningInstanceToReopen(int timeoutMilliseconds) const {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            QThread::msleep(50);
            continue;
        }
        socket.write(reopenRequest + '\n');
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            return false;
        }
        while (!socket.canReadLine() &&
               socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
        }
        return socket.canReadLine() && socket.readLine() == acknowledgement + '\n';
    }
    return false;
}

} // namespace corvalo
