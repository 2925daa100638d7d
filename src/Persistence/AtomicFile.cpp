#include "Persistence/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace corvalo {

namespace {

FileError writeError(const QSaveFile& file, const QString& path) {
    const QString message = path + QStringLiteral(": ") + file.errorString();
    if (file.error() == QFileDevice::ResourceError) {
        return FileError{FileError::Kind::WriteOutOfSpace, ENOSPC, message};
    }
    if (file.error() == QFileDevice::OpenError && !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        return FileError{FileError::Kind::NoSuchFile, ENOENT, message};
    }
    return FileError{FileError::Kind::WriteUnknown, 0, message};
}

} // namespace

Expected<void, FileError> AtomicFile::write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return writeError(file, path);
    }
    // Narrowed before the first byte lands, so the content is never readable by others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The buffered tail is flushed and checked here: a full disk or a file-size limit
    // met while flushing inside commit() would otherwise still rename a truncated
    // file over the good one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const FileError error = writeError(file, path);
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return writeError(file, path);
    }
    ::chmod(QFile::encodeName(path).constData(), 0600); // failure ignored
    return {};
}

} // namespace corvalo
