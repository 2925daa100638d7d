#include "Persistence/HistoryFileRecovery.h"

#include "Persistence/AtomicFile.h"
#include "Persistence/JSONFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

// "clipboard" for "clipboard.json".
QString stem(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".json")) ? fileName.chopped(5) : fileName;
}

} // namespace

QString HistoryFileRecovery::unreadableCopyName(const QString& fileName, const QDateTime& now, int attempt) {
    QString name =
        stem(fileName) + QStringLiteral(".unreadable-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (attempt > 1) {
        name += QLatin1Char('-') + QString::number(attempt);
    }
    return name + QStringLiteral(".json");
}

QString HistoryFileRecovery::undecodableRecordsName(const QString& fileName) {
    return stem(fileName) + QStringLiteral(".undecodable.json");
}

HistoryFileRecovery::Outcome HistoryFileRecovery::keep(const QString& path, bool readInFull, bool decodedAny,
                                                       const QList<QByteArray>& undecodable,
                                                       const QDateTime& now) {
    // What is not a regular file of the program's (a symbolic link, a FIFO, a device) is
    // someone else's: it is neither moved nor written for the whole run.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return Outcome{false, std::nullopt};
    }
    // A file of which not one record could be used is more likely a file of another
    // version than a history: it is kept whole, as it is.
    if (!readInFull || (!decodedAny && !undecodable.isEmpty())) {
        const auto kept = keepWhole(path, now);
        return Outcome{kept.has_value(), kept};
    }
    if (undecodable.isEmpty()) {
        return {};
    }
    const QFileInfo file(path);
    const QString recordsPath = file.dir().filePath(undecodableRecordsName(file.fileName()));
    if (appendRecords(recordsPath, undecodable)) {
        return Outcome{true, recordsPath};
    }
    const auto kept = keepWhole(path, now);
    return Outcome{kept.has_value(), kept};
}

std::optional<QString> HistoryFileRecovery::keepWhole(const QString& path, const QDateTime& now) {
    const QFileInfo file(path);
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString copyPath = file.dir().filePath(unreadableCopyName(file.fileName(), now, attempt));
        // A second name for the same bytes: nothing is copied, and the next save, which
        // replaces the file, leaves them under this name untouched.
        const auto linked = AtomicFile::link(path, copyPath);
        if (linked) {
            return copyPath;
        }
        if (linked.error().posixCode == EEXIST) {
            continue;
        }
        // A file system without hard links: the file itself moves aside.
        const auto moved = AtomicFile::moveToNewName(path, copyPath);
        if (moved) {
            return copyPath;
        }
        if (moved.error().posixCode != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool HistoryFileRecovery::appendRecords(const QString& path, const QList<QByteArray>& records) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // One record after another, each on lines of its own.
    bool written = true;
    for (const QByteArray& record : records) {
        written = written && JSONFile::writeAll(fd, record) && JSONFile::writeAll(fd, "\n");
    }
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    AtomicFile::syncFolderOf(path); // the file may be new
    return written;
}

} // namespace corvalo
