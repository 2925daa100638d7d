#include "Persistence/ImageFolder.h"

#include "Models/ImageFileName.h"
#include "Persistence/AppPaths.h"
#include "Persistence/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    return path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt;
}

bool ImageFolder::contains(const QString& fileName) const {
    const auto path = filePath(fileName);
    return path && QFileInfo::exists(*path);
}

Expected<void, FileError> ImageFolder::write(const QString& fileName, const QByteArray& bytes) const {
    const auto path = filePath(fileName);
    if (!path) {
        return FileError{FileError::Kind::WriteUnknown, 0,
                         fileName + QStringLiteral(": not an image file name")};
    }
    return AtomicFile::write(*path, bytes);
}

void ImageFolder::remove(const QString& fileName) const {
    if (const auto path = filePath(fileName)) {
        QFile::remove(*path);
    }
}

} // namespace corvalo
