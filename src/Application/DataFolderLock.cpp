#include "Application/DataFolderLock.h"

#include "Application/HistoryReadNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

// What stands at the lock's name, said in the notice; absent for a regular file.
std::optional<QString> nonFileKind(mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder is in its place");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe is in its place");
    }
    if (S_ISLNK(mode)) {
        return QStringLiteral("a symbolic link is in its place");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket is in its place");
    }
    return QStringLiteral("a device is in its place");
}

QString reasonFor(int error) {
    if (error == EROFS) {
        return QStringLiteral("the data folder is read-only");
    }
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty()) {
        text[0] = text[0].toLower();
    }
    return text;
}

// The holder the file names, in the layout every earlier lock file of the program has:
// the process, the program's name and the host, one a line.
std::optional<DataFolderLock::Holder> holderNamedIn(int descriptor) {
    char bytes[1024];
    const ssize_t count = ::pread(descriptor, bytes, sizeof bytes, 0);
    if (count <= 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = QByteArray(bytes, count).split('\n');
    DataFolderLock::Holder holder;
    bool isNumber = false;
    holder.processID = lines.value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || holder.processID <= 0) {
        return std::nullopt;
    }
    holder.hostName = QString::fromUtf8(lines.value(2).trimmed());
    return holder;
}

QByteArray lockFileText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

const QString DataFolderLock::fileName = QStringLiteral("in-use.lock");

DataFolderLock::DataFolderLock(const QString& dataFolder) : m_path(QDir(dataFolder).filePath(fileName)) {}

DataFolderLock::~DataFolderLock() {
    release();
}

void DataFolderLock::release() {
    if (m_descriptor < 0) {
        return;
    }
    // Removed while still locked: a program that opened it meanwhile finds, once it has the
    // lock, that the name no longer leads to its file, and tries again.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_descriptor);
    m_descriptor = -1;
}

DataFolderLock::Claim DataFolderLock::claim() {
    Claim claim;
    // A few rounds: the holder may release the file between the opening and the locking.
    for (int round = 0; round < 3; ++round) {
        claim = {};
        switch (attempt(claim)) {
        case Attempt::held:
            claim.outcome = Outcome::held;
            return claim;
        case Attempt::heldByAnother:
            claim.outcome = Outcome::heldByAnother;
            return claim;
        case Attempt::notHeld:
            claim.outcome = Outcome::notHeld;
            return claim;
        case Attempt::replaced:
            break;
        }
    }
    claim.outcome = Outcome::heldByAnother;
    return claim;
}

DataFolderLock::Attempt DataFolderLock::attempt(Claim& claim) {
    // Without blocking: a named pipe in its place would hold the start for good.
    const QByteArray native = QFile::encodeName(m_path);
    int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const bool writable = descriptor >= 0;
    const int openError = errno;
    if (!writable) {
        // A lock file that cannot be written still says whether a live program holds it.
        descriptor = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (descriptor < 0) {
        claim.reason = errno == ELOOP ? *nonFileKind(S_IFLNK) : reasonFor(openError);
        return Attempt::notHeld;
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        claim.reason = nonFileKind(opened.st_mode).value_or(reasonFor(EIO));
        return Attempt::notHeld;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        if (lockError == EWOULDBLOCK) {
            claim.holder = holderNamedIn(descriptor);
        } else {
            claim.reason = reasonFor(lockError); // a file system without such locks
        }
        ::close(descriptor);
        return lockError == EWOULDBLOCK ? Attempt::heldByAnother : Attempt::notHeld;
    }
    if (!writable) {
        ::close(descriptor);
        claim.reason = reasonFor(openError);
        return Attempt::notHeld;
    }
    return take(descriptor);
}

DataFolderLock::Attempt DataFolderLock::take(int descriptor) {
    // The holder may have removed the file between its opening here and the lock: the
    // lock counts only on the file the name leads to.
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || ::lstat(QFile::encodeName(m_path).constData(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        ::close(descriptor);
        return Attempt::replaced;
    }
    // For whoever finds the folder held; the kernel's lock alone decides where it works.
    const QByteArray text = lockFileText();
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::pwrite(descriptor, text.constData(), size_t(text.size()), 0);
    }
    m_descriptor = descriptor;
    return Attempt::held;
}

QString DataFolderLock::heldByAnotherMessage(const QString& dataFolder, const std::optional<Holder>& holder) {
    QString who = QStringLiteral("another Corvalo");
    if (holder) {
        who += holder->hostName.isEmpty()
                   ? QStringLiteral(" (process %1)").arg(holder->processID)
                   : QStringLiteral(" (process %1 on %2)").arg(holder->processID).arg(holder->hostName);
    }
    return QStringLiteral("the data folder %1 is in use by %2, started in another session. "
                          "Quit that one to use it here; this one ends without reading or writing it.")
        .arg(withHomeAsTilde(dataFolder), who);
}

QString DataFolderLock::notHeldNotice(const QString& lockFilePath, const QString& reason) {
    return QStringLiteral("Corvalo runs without its lock %1 (%2): a Corvalo started on this data folder "
                          "from another session would not be stopped.")
        .arg(withHomeAsTilde(lockFilePath), reason);
}

} // namespace corvalo
