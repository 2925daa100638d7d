#include "Application/DataFolderLock.h"

#include "Application/HistoryReadNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace corvalo {

const QString DataFolderLock::fileName = QStringLiteral("in-use.lock");

DataFolderLock::DataFolderLock(const QString& dataFolder) : m_lock(QDir(dataFolder).filePath(fileName)) {}

DataFolderLock::Claim DataFolderLock::claim() {
    // A few rounds: the holder may release the file between the attempt and the reading
    // of who holds it.
    std::optional<Holder> holder;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_lock.tryLock(0)) {
            return {Outcome::held, std::nullopt, {}};
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            return {Outcome::cannotBeTaken, std::nullopt,
                    m_lock.error() == QLockFile::PermissionError
                        ? QStringLiteral("permission denied")
                        : QStringLiteral("the file cannot be written")};
        }
        Holder named;
        QString application;
        if (!m_lock.getLockInfo(&named.processID, &named.hostName, &application)) {
            continue;
        }
        // A lock of an earlier run whose process number this run was given again: it is
        // nobody's (the kernel's lock on it is checked before it goes).
        if (named.processID == QCoreApplication::applicationPid() &&
            named.hostName == QSysInfo::machineHostName() && m_lock.removeStaleLockFile()) {
            continue;
        }
        holder = named;
        break;
    }
    return {Outcome::heldByAnother, holder, {}};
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

} // namespace corvalo
