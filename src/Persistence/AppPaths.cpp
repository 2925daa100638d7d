#include "Persistence/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

const QString AppPaths::bundleIdentifier = QStringLiteral("org.corvalo.Corvalo");

namespace {

// mkdir -p: every folder this call creates gets 0700; existing ones are left alone.
bool createFolders(const QString& path, int* error) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    if (errno != ENOENT) {
        *error = errno;
        return false;
    }
    const QString parent = QFileInfo(path).absolutePath();
    if (parent == path || !createFolders(parent, error)) {
        *error = *error ? *error : ENOENT;
        return false;
    }
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    *error = errno;
    return false;
}

} // namespace

// The folder, created when missing and narrowed to 0700 even when it already
// existed with wider permissions. A symbolic link in its place is not followed: the
// folder is then unusable, and what the link leads to is left alone.
Expected<QString, FileError> AppPaths::privateFolder(const QString& path) {
    int error = 0;
    if (!createFolders(path, &error)) {
        return FileError::fromErrno(error, path);
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        return FileError::fromErrno(errno, path);
    }
    if (!S_ISDIR(info.st_mode)) {
        return FileError::fromErrno(ENOTDIR, path); // a link is not followed
    }
    ::chmod(native.constData(), 0700); // failure ignored: the folder is still usable
    return path;
}

Expected<QString, FileError> AppPaths::root() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        return FileError{FileError::Kind::NoSuchFile, ENOENT,
                         QStringLiteral("no data location (is HOME set?)")};
    }
    return privateFolder(QDir(dataHome).filePath(bundleIdentifier));
}

Expected<QString, FileError> AppPaths::directory(const QString& name) {
    auto base = root();
    if (!base) {
        return base.error();
    }
    return privateFolder(QDir(*base).filePath(name));
}

} // namespace corvalo
