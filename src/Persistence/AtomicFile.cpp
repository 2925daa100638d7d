#include "Persistence/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

// Why the file could not be opened or written. `systemCode` is the errno the failing call
// left: Qt does not keep it, and its own text is a placeholder ("Unknown error") when a
// write stops short, as it does at a file-size limit or on a full disk.
FileError writeError(const QFileDevice& file, const QString& path, int systemCode) {
    if (systemCode == 0 && file.error() == QFileDevice::ResourceError) {
        systemCode = ENOSPC;
    }
    if (systemCode == 0) {
        return FileError{FileError::Kind::WriteUnknown, 0, path + QStringLiteral(": ") + file.errorString()};
    }
    FileError error = FileError::fromErrno(systemCode, path);
    if (file.error() == QFileDevice::OpenError && !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        error.kind = FileError::Kind::NoSuchFile;
    }
    return error;
}

// Flushes what the system holds of the file or folder to the disk. A file system that
// cannot (EINVAL and the like, on some virtual and network ones) counts as flushed: there
// is nothing more the program could do there.
bool syncToDisk(int fd) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) {
            continue;
        }
        return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
    }
    return true;
}

// A failure is not reported: it comes after the change is in place, and the callers
// cannot undo it.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncToDisk(fd);
        ::close(fd);
    }
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Hands the producer's pieces to the open file, then empties Qt's buffer and the
// system's into it. The buffered tail is flushed and checked here: a full disk or a
// file-size limit met only while flushing would otherwise still give the file its name.
Expected<void, FileError> produceInto(QFileDevice& file, const QString& path,
                                      const AtomicFile::Producer& produce) {
    bool written = true;
    int systemCode = 0;
    const auto produced = produce([&](QByteArrayView piece) {
        errno = 0;
        written = written && file.write(piece.data(), piece.size()) == piece.size();
        if (!written && systemCode == 0) {
            systemCode = errno;
        }
        return written;
    });
    if (!produced) {
        return produced.error();
    }
    if (written) {
        errno = 0;
        if (!file.flush() || file.error() != QFileDevice::NoError) {
            written = false;
            systemCode = errno;
        }
    }
    if (!written) {
        return writeError(file, path, systemCode);
    }
    if (!syncToDisk(file.handle())) {
        return FileError::fromErrno(errno, path);
    }
    return {};
}

FileError posixError(const QString& path) {
    return FileError::fromErrno(errno > 0 ? errno : EIO, path);
}

} // namespace

AtomicFile::Producer AtomicFile::producing(QByteArray bytes) {
    return [bytes = std::move(bytes)](const ByteSink& sink) -> Expected<void, FileError> {
        sink(bytes);
        return {};
    };
}

Expected<void, FileError> AtomicFile::write(const QString& path, const QByteArray& bytes,
                                            Permissions permissions) {
    return write(path, producing(bytes), permissions);
}

Expected<void, FileError> AtomicFile::write(const QString& path, const Producer& produce,
                                            Permissions permissions) {
    const bool ownerOnly = permissions == Permissions::ownerOnly;
    // Only a regular file of its own is replaced: QSaveFile would write through a
    // symbolic link to its target.
    // A folder is never replaced: QSaveFile refuses it without the system's reason.
    struct stat existing {};
    const QByteArray native = QFile::encodeName(path);
    const bool exists =
        (ownerOnly ? ::lstat(native.constData(), &existing) : ::stat(native.constData(), &existing)) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return FileError::fromErrno(EISDIR, path);
    }
    if (ownerOnly && exists && !S_ISREG(existing.st_mode)) {
        return FileError{FileError::Kind::WriteUnknown, 0,
                         path + QStringLiteral(": not a regular file, left as it is")};
    }
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return writeError(file, path, errno);
    }
    if (ownerOnly) {
        // Narrowed before the first byte lands, so the content is never readable by others.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (auto written = produceInto(file, path, produce); !written) {
        file.cancelWriting();
        return written;
    }
    errno = 0;
    if (!file.commit()) {
        return writeError(file, path, errno);
    }
    if (ownerOnly) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0600); // failure ignored
            ::close(fd);
        }
        syncFolder(folderOf(path));
    } else {
        // Written where a symbolic link led, when the path was one.
        const QString written = QFileInfo(path).canonicalFilePath();
        syncFolder(folderOf(written.isEmpty() ? path : written));
    }
    return {};
}

Expected<void, FileError> AtomicFile::create(const QString& path, const Producer& produce) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return posixError(path);
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const int systemCode = errno;
        ::close(fd);
        ::unlink(native.constData());
        return writeError(file, path, systemCode);
    }
    auto written = produceInto(file, path, produce);
    file.close();
    if (!written) {
        ::unlink(native.constData());
    }
    return written;
}

Expected<void, FileError> AtomicFile::rename(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return posixError(to);
    }
    syncFolder(folderOf(to));
    if (folderOf(from) != folderOf(to)) {
        syncFolder(folderOf(from));
    }
    return {};
}

Expected<void, FileError> AtomicFile::link(const QString& existing, const QString& newPath) {
    if (::link(QFile::encodeName(existing).constData(), QFile::encodeName(newPath).constData()) != 0) {
        return posixError(newPath);
    }
    syncFolder(folderOf(newPath));
    return {};
}

Expected<void, FileError> AtomicFile::moveToNewName(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) != 0) {
        return posixError(to);
    }
    syncFolder(folderOf(to));
    if (folderOf(from) != folderOf(to)) {
        syncFolder(folderOf(from));
    }
    return {};
}

void AtomicFile::syncFolderOf(const QString& path) {
    syncFolder(folderOf(path));
}

} // namespace corvalo
