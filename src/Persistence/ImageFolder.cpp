#include "Persistence/ImageFolder.h"

#include "Models/ImageFileName.h"
#include "Persistence/AppPaths.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/JSONFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace corvalo {

Expected<ImageFolder, FileError> ImageFolder::open(const QString& name) {
    auto folder = AppPaths::directory(name);
    if (!folder) {
        return folder.error();
    }
    return ImageFolder(*folder);
}

std::optional<QString> ImageFolder::filePath(const QString& fileName) const {
    if (!ImageFileName::isSafe(fileName)) {
        return std::nullopt;
    }
    return QDir(m_path).filePath(fileName);
}

std::optional<QUrl> ImageFolder::fileURL(const QString& fileName) const {
    const auto path = filePath(fileName);
    if (!path) {
        return std::nullopt;
    }
    // Whatever reads the image must never follow a link out of the folder, nor wait on
    // a FIFO: only a regular file, or none yet, has a URL.
    struct stat info {};
    if (::lstat(QFile::encodeName(*path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

bool ImageFolder::contains(const QString& fileName) const {
    const auto path = filePath(fileName);
    struct stat info {};
    return path && ::lstat(QFile::encodeName(*path).constData(), &info) == 0;
}

bool ImageFolder::holds(const QString& fileName, const QByteArray& bytes) const {
    if (fileSize(fileName) != bytes.size()) {
        return false;
    }
    const auto held = JSONFile::readDataFile(*filePath(fileName), bytes.size());
    return held && *held == bytes;
}

std::optional<qint64> ImageFolder::fileSize(const QString& fileName) const {
    const auto path = filePath(fileName);
    struct stat info {};
    if (!path || ::lstat(QFile::encodeName(*path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return qint64(info.st_size);
}

Expected<void, FileError> ImageFolder::write(const QString& fileName, const QByteArray& bytes) const {
    const auto path = filePath(fileName);
    if (!path) {
        return FileError{FileError::Kind::WriteUnknown, 0,
                         fileName + QStringLiteral(": not an image file name")};
    }
    return AtomicFile::write(*path, bytes);
}

QStringList ImageFolder::contentHashFileNames() const {
    static constexpr qsizetype hashNameLength = 64 + 4;
    QStringList names;
    const QStringList entries = QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : entries) {
        if (name.size() == hashNameLength && ImageFileName::isSafe(name)) {
            names.append(name);
        }
    }
    return names;
}

void ImageFolder::remove(const QString& fileName) const {
    if (const auto path = filePath(fileName)) {
        QFile::remove(*path);
    }
}

} // namespace corvalo
