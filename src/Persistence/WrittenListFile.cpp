#include "Persistence/WrittenListFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

std::optional<FileIdentity> FileIdentity::ofDescriptor(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const auto nanoseconds = [](const timespec& time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        nanoseconds(info.st_mtim)};
}

namespace {

int openForReading(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

std::shared_ptr<const WrittenListFile> WrittenListFile::open(const QString& path,
                                                             const FileIdentity& expected) {
    const int fd = openForReading(path);
    if (fd < 0) {
        return nullptr;
    }
    if (FileIdentity::ofDescriptor(fd) != expected) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const WrittenListFile>(new WrittenListFile(fd, expected));
}

std::shared_ptr<const WrittenListFile> WrittenListFile::openWritten(const QString& path, qint64 size) {
    const int fd = openForReading(path);
    if (fd < 0) {
        return nullptr;
    }
    const auto identity = FileIdentity::ofDescriptor(fd);
    if (!identity || identity->size != size) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const WrittenListFile>(new WrittenListFile(fd, *identity));
}

WrittenListFile::~WrittenListFile() {
    ::close(m_fd);
}

bool WrittenListFile::isUnchanged() const {
    return FileIdentity::ofDescriptor(m_fd) == m_identity;
}

bool WrittenListFile::copy(qint64 offset, qint64 length, const ByteSink& sink) const {
    constexpr qint64 pieceBytes = 1024 * 1024;
    QByteArray buffer(qsizetype(std::min(length, pieceBytes)), Qt::Uninitialized);
    while (length > 0) {
        const ssize_t count =
            ::pread(m_fd, buffer.data(), size_t(std::min<qint64>(length, buffer.size())), offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0 || !sink(QByteArrayView(buffer.constData(), count))) {
            return false;
        }
        offset += count;
        length -= count;
    }
    return true;
}

} // namespace corvalo
