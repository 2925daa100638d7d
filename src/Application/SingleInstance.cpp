#include "Application/SingleInstance.h"

#include "Persistence/AppPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

// A peer that says nothing useful within this time is dropped.
constexpr int requestTimeoutMilliseconds = 2000;
// Longer than the one request and its line feed: anything longer is not a request.
constexpr qsizetype maximumRequestBytes = 64;

QString fileIn(const QString& folder, const QString& suffix) {
    return QDir(folder).filePath(AppPaths::bundleIdentifier + suffix);
}

// Clears what stands at one of the program's own paths and is not of the expected type:
// a symbolic link or a file goes, a folder goes when empty and is moved aside otherwise.
void clearAway(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(native.constData());
    } else if (::rmdir(native.constData()) != 0) {
        const QString aside =
            path + QStringLiteral(".damaged-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ::rename(native.constData(), QFile::encodeName(aside).constData());
    }
}

// The lock file opened for locking; -1 when it could not be made.
int openLockFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            ::fchmod(fd, 0600);
            return fd;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        clearAway(path); // a link, a folder, a FIFO: not ours to use as it is
    }
    return -1;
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

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder) {}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
    }
    if (m_lockDescriptor >= 0) {
        ::close(m_lockDescriptor); // releases the lock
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
    if (m_lockDescriptor < 0) {
        const int fd = openLockFile(lockFilePath());
        if (fd < 0) {
            return QStringLiteral("the instance lock %1 cannot be created").arg(lockFilePath());
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return Role::secondary;
            }
            return QStringLiteral("the instance lock %1 cannot be taken").arg(lockFilePath());
        }
        m_lockDescriptor = fd;
        // For whoever looks at the file; the kernel's lock alone decides.
        const QByteArray process = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written =
                ::pwrite(fd, process.constData(), size_t(process.size()), 0);
        }
    }
    // Holding the lock means no other run listens: whatever is at the socket's path is
    // left over, or in the way.
    clearAway(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        const QString reason = m_server->errorString();
        m_server.reset();
        qWarning("corvalo: cannot listen on %s: %s; a later launch will not reach this one",
                 qPrintable(socketPath()), qPrintable(reason));
        return Role::primary;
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
