#pragma once

// A full disk and a read-only folder, made real for the test: a small tmpfs, and a
// read-only bind mount. The suites that use them run in a mount namespace of their own
// (private-mounts.sh), so nothing mounted here is seen outside the test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace corvalo::testing {

class Mount {
public:
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        }
    }

    bool mounted() const { return m_mounted; }
    // Why the mount failed; a test skips when the machine allows it none.
    QString error() const { return QString::fromLocal8Bit(std::strerror(m_error)); }
    bool notPermitted() const { return !m_mounted && (m_error == EPERM || m_error == EACCES); }

protected:
    explicit Mount(QString path) : m_path(std::move(path)) {}
    // Notes the result of the mount call just made.
    void record(int result) {
        m_mounted = result == 0;
        m_error = m_mounted ? 0 : errno;
    }
    QByteArray nativePath() const { return QFile::encodeName(m_path); }

private:
    QString m_path;
    bool m_mounted = false;
    int m_error = 0;
};

// A file system of `bytes` at `path` (made when missing), private to the user.
class SmallFileSystem : public Mount {
public:
    SmallFileSystem(const QString& path, qint64 bytes) : Mount(path) {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        record(
            ::mount("tmpfs", nativePath().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()));
    }

    // The bytes still free in the file system at `path`.
    static qint64 freeBytes(const QString& path) {
        struct statvfs info {};
        return ::statvfs(QFile::encodeName(path).constData(), &info) == 0
                   ? qint64(info.f_bavail) * qint64(info.f_frsize)
                   : -1;
    }
};

// The folder at `path`, read-only for as long as this lives: a read-only mount of itself.
class ReadOnlyFolder : public Mount {
public:
    explicit ReadOnlyFolder(const QString& path) : Mount(path) {
        const QByteArray native = nativePath();
        if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0) {
            record(-1);
            return;
        }
        record(::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr));
        if (!mounted()) {
            ::umount2(native.constData(), MNT_DETACH);
        }
    }
};

} // namespace corvalo::testing
