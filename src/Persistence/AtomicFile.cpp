#include "Persistence/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return write(path, [&](const ByteSink& sink) -> Expected<void, FileError> {
        sink(bytes);
        return {};
    });
}

Expected<void, FileError> AtomicFile::write(const QString& path, const Producer& produce) {
    // Only a regular file of its own is replaced: QSaveFile would write through a
    // symbolic link to its target.
    struct stat existing {};
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return FileError{FileError::Kind::WriteUnknown, 0,
                         path + QStringLiteral(": not a regular file, left as it is")};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return writeError(file, path);
    }
    // Narrowed before the first byte lands, so the content is never readable by others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The buffered tail is flushed and checked here: a full disk or a file-size limit
    // met while flushing inside commit() would otherwise still rename a truncated
    // file over the good one.
    bool written = true;
    const auto produced = produce([&](QByteArrayView piece) {
        written = written && file.write(piece.data(), piece.size()) == piece.size();
        return written;
    });
    if (!produced) {
        file.cancelWriting();
        return produced.error();
    }
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        const FileError error = writeError(file, path);
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return writeError(file, path);
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, 0600); // failure ignored
        ::close(fd);
    }
    return {};
}

} // namespace corvalo
