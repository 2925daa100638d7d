#include "Persistence/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <climits>
#include <fcntl.h>
#include <map>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

const QString AppPaths::bundleIdentifier = QStringLiteral("org.corvalo.Corvalo");
const QString AppPaths::clipboardImagesFolder = QStringLiteral("Clipboard");
const QString AppPaths::screenshotsFolder = QStringLiteral("Screenshots");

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

namespace {

DataFolderProblem linkProblem(DataFolderProblem::Reason reason, const QString& link, const QString& target,
                              int code) {
    return DataFolderProblem{reason, link, target,
                             FileError::fromErrno(code, link + QStringLiteral(" -> ") + target)};
}

// The folder a symbolic link in place of a folder of the program's leads to, by its real
// path, when it is the user's own and neither its group nor others can write it; it is
// then narrowed to 0700 like a folder of the program's own. Anything else is left alone.
Expected<QString, DataFolderProblem> followedLink(const QString& link) {
    using Reason = DataFolderProblem::Reason;
    const QString written = QFileInfo(link).symLinkTarget();
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(link).constData(), resolved) == nullptr) {
        const int error = errno;
        if (error == ELOOP) {
            return linkProblem(Reason::linkLoop, link, written, error);
        }
        if (error == ENOENT || error == ENOTDIR) {
            return linkProblem(Reason::danglingLink, link, written, error);
        }
        return DataFolderProblem{Reason::cannotBeMade, link, written, FileError::fromErrno(error, link)};
    }
    const QString target = QFile::decodeName(resolved);
    // The checks and the narrowing are made on the one folder opened, whatever is
    // renamed meanwhile; a FIFO there is never waited on.
    const int folder = ::open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        if (error == ENOTDIR || error == ELOOP) {
            return linkProblem(Reason::linkToNonFolder, link, target, ENOTDIR);
        }
        if (error == ENOENT) {
            return linkProblem(Reason::danglingLink, link, target, error);
        }
        return DataFolderProblem{Reason::cannotBeMade, link, target, FileError::fromErrno(error, target)};
    }
    struct stat info {};
    const bool examined = ::fstat(folder, &info) == 0;
    const int examineError = errno;
    std::optional<DataFolderProblem> problem;
    if (!examined) {
        problem =
            DataFolderProblem{Reason::cannotBeMade, link, target, FileError::fromErrno(examineError, target)};
    } else if (info.st_uid != ::geteuid()) {
        problem = linkProblem(Reason::linkToOthersFolder, link, target, EPERM);
    } else if ((info.st_mode & S_IWOTH) != 0) {
        problem = linkProblem(Reason::linkToSharedFolder, link, target, EPERM);
    } else if ((info.st_mode & S_IWGRP) != 0) {
        problem = linkProblem(Reason::linkToGroupFolder, link, target, EPERM);
    } else {
        ::fchmod(folder, 0700); // failure ignored: the folder is still the user's alone to write
    }
    ::close(folder);
    if (problem) {
        return *std::move(problem);
    }
    return target;
}

// The folder at `path`, made when missing, or the folder a link in its place leads to.
Expected<QString, DataFolderProblem> usableFolder(const QString& path) {
    auto folder = AppPaths::privateFolder(path);
    if (folder) {
        return *std::move(folder);
    }
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        return followedLink(path);
    }
    return DataFolderProblem{DataFolderProblem::Reason::cannotBeMade, path, {}, folder.error()};
}

} // namespace

Expected<QString, DataFolderProblem> AppPaths::dataFolder() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        return DataFolderProblem{DataFolderProblem::Reason::cannotBeMade,
                                 bundleIdentifier,
                                 {},
                                 FileError{FileError::Kind::NoSuchFile, ENOENT,
                                           QStringLiteral("no data location (is HOME set?)")}};
    }
    const QString path = QDir(dataHome).filePath(bundleIdentifier);
    // The first answer for this place holds for the run; the folder it names is still made
    // again and narrowed at every call, as a folder of the program's own.
    static QMutex mutex;
    static std::map<QString, Expected<QString, DataFolderProblem>> resolved;
    const QMutexLocker lock(&mutex);
    const auto known = resolved.find(path);
    if (known == resolved.end()) {
        return resolved.emplace(path, usableFolder(path)).first->second;
    }
    const Expected<QString, DataFolderProblem>& answer = known->second;
    if (!answer) {
        return answer;
    }
    auto folder = privateFolder(*answer);
    if (!folder) {
        return DataFolderProblem{DataFolderProblem::Reason::cannotBeMade, *answer, {}, folder.error()};
    }
    return *std::move(folder);
}

Expected<QString, FileError> AppPaths::root() {
    auto folder = dataFolder();
    if (!folder) {
        return folder.error().error;
    }
    return *std::move(folder);
}

Expected<QString, DataFolderProblem> AppPaths::subFolder(const QString& name) {
    auto base = dataFolder();
    if (!base) {
        return base.error();
    }
    auto folder = usableFolder(QDir(*base).filePath(name));
    if (!folder) {
        DataFolderProblem problem = folder.error();
        problem.inDataFolder = true;
        return problem;
    }
    return folder;
}

Expected<QString, FileError> AppPaths::directory(const QString& name) {
    auto folder = subFolder(name);
    if (!folder) {
        return folder.error().error;
    }
    return *std::move(folder);
}

std::optional<DataFolderProblem> AppPaths::unusableFolder() {
    if (const auto folder = dataFolder(); !folder) {
        return folder.error();
    }
    for (const QString& name : {clipboardImagesFolder, screenshotsFolder}) {
        if (const auto folder = subFolder(name); !folder) {
            return folder.error();
        }
    }
    return std::nullopt;
}

QList<UnwritableFolder> AppPaths::unwritableImageFolders() {
    QList<UnwritableFolder> unwritable;
    for (const QString& name : {clipboardImagesFolder, screenshotsFolder}) {
        const auto folder = subFolder(name);
        // Asked as the process's own user, as every write of the stores is made.
        if (folder &&
            ::faccessat(AT_FDCWD, QFile::encodeName(*folder).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
            unwritable.append({name, *folder, FileError::fromErrno(errno, *folder)});
        }
    }
    return unwritable;
}

} // namespace corvalo
