#include "Persistence/JSONFile.h"

#include "Models/JSONCoding.h"
#include "Persistence/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

namespace {

const QString pendingSuffix = QStringLiteral(".pending");

} // namespace

bool JSONFile::writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

Expected<QByteArray, FileError> JSONFile::encode(const QJsonValue& value) {
    QJsonDocument document;
    if (value.isObject()) {
        document = QJsonDocument(value.toObject());
    } else if (value.isArray()) {
        document = QJsonDocument(value.toArray());
    } else {
        return FileError{FileError::Kind::Encoding, 0, QStringLiteral("only objects and arrays are saved")};
    }
    // QJsonObject keeps its keys sorted, so the indented form is also the sorted-key form.
    return document.toJson(QJsonDocument::Indented);
}

Expected<QByteArray, FileError> JSONFile::read() const {
    return readDataFile(m_path, maximumFileBytes);
}

Expected<QByteArray, FileError> JSONFile::read(std::optional<FileIdentity>& identity) const {
    return readDataFile(m_path, maximumFileBytes, &identity);
}

namespace {

bool resize(QByteArray& bytes, qsizetype size) {
    bytes.resize(size);
    return true;
}

bool resize(FileBytes& bytes, qsizetype size) {
    return bytes.resize(size);
}

// Reads the regular file at `path` into `bytes` (a QByteArray or FileBytes), within the
// cap. Not through a symbolic link, and never waiting on a FIFO or a device.
template <typename Bytes>
Expected<Bytes, FileError> readRegularFile(const QString& path, qint64 maximumBytes,
                                           std::optional<FileIdentity>* identity) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FileError::fromErrno(errno == ELOOP ? EACCES : errno, path);
    }
    const auto fail = [&](int code) {
        ::close(fd);
        return FileError::fromErrno(code, path);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(EACCES);
    }
    if (info.st_size > maximumBytes) {
        return fail(EFBIG);
    }
    Bytes bytes;
    if (!resize(bytes, qsizetype(info.st_size))) {
        return fail(ENOMEM);
    }
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file grew since fstat: take what is there, within the cap.
            if (bytes.size() >= maximumBytes) {
                char probe = 0;
                const ssize_t more = ::read(fd, &probe, 1);
                if (more == 0) {
                    break;
                }
                return fail(more < 0 ? errno : EFBIG);
            }
            if (!resize(bytes, qMin<qint64>(maximumBytes, bytes.size() + 64 * 1024))) {
                return fail(ENOMEM);
            }
        }
        const ssize_t count = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    if (identity) {
        // Unknown when the file changed while it was read.
        *identity = FileIdentity::ofDescriptor(fd);
        if (*identity && (*identity)->size != filled) {
            identity->reset();
        }
    }
    ::close(fd);
    resize(bytes, filled);
    return bytes;
}

} // namespace

Expected<QByteArray, FileError> JSONFile::readDataFile(const QString& path, qint64 maximumBytes,
                                                       std::optional<FileIdentity>* identity) {
    return readRegularFile<QByteArray>(path, maximumBytes, identity);
}

Expected<FileBytes, FileError> JSONFile::readInMapping(std::optional<FileIdentity>* identity) const {
    return readRegularFile<FileBytes>(m_path, maximumFileBytes, identity);
}

bool JSONFile::exists() const {
    struct stat info {};
    return ::lstat(QFile::encodeName(m_path).constData(), &info) == 0;
}

Expected<void, FileError> JSONFile::save(const QJsonValue& value) const {
    auto bytes = encode(value);
    if (!bytes) {
        return bytes.error();
    }
    return AtomicFile::write(m_path, *bytes);
}

QString JSONFile::pendingFileName(const QString& uuidText) const {
    return QLatin1Char('.') + QFileInfo(m_path).fileName() + QLatin1Char('.') + uuidText + pendingSuffix;
}

Expected<QString, FileError> JSONFile::prepareSave(const QJsonValue& value) const {
    auto bytes = encode(value);
    if (!bytes) {
        return bytes.error();
    }
    return prepareSaveEncoded(*bytes);
}

Expected<QString, FileError> JSONFile::prepareSaveEncoded(const QByteArray& bytes) const {
    return prepareSave(AtomicFile::producing(bytes));
}

Expected<QString, FileError> JSONFile::prepareSave(const AtomicFile::Producer& produce) const {
    const QString pendingPath =
        QFileInfo(m_path).dir().filePath(pendingFileName(json::encodeUUID(QUuid::createUuid())));
    if (auto created = AtomicFile::create(pendingPath, produce); !created) {
        return created.error(); // the producer's own, or the system's reason
    }
    return pendingPath;
}

Expected<void, FileError> JSONFile::commitPreparedSave(const QString& pendingPath) const {
    const auto renamed = AtomicFile::rename(pendingPath, m_path);
    if (!renamed) {
        FileError error = renamed.error();
        error.kind = FileError::Kind::Posix;
        return error;
    }
    return {};
}

void JSONFile::discardPreparedSaves() const {
    const QFileInfo info(m_path);
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    const QDir folder = info.dir();
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(pendingSuffix)) {
            continue;
        }
        const qsizetype middleLength = name.size() - prefix.size() - pendingSuffix.size();
        const QString middle = middleLength > 0 ? name.mid(prefix.size(), middleLength) : QString();
        if (!json::parseUUID(middle)) {
            continue;
        }
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        struct stat entry {};
        if (::lstat(native.constData(), &entry) != 0 || !S_ISREG(entry.st_mode)) {
            continue;
        }
        ::unlink(native.constData());
    }
}

} // namespace corvalo
