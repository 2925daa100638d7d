#pragma once

#include "Persistence/AtomicFile.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvalo {

// What identifies one version of a file's content: the same file, of the same size, last
// written at the same moment. The inode's change time is no part of it: a rename over the
// file (the next save replacing it) and a second name (a copy kept aside) change that
// time, never the content, and counting them would make every save after a prepared one
// encode the whole history again.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    // The identity of an open file; absent when it cannot be read.
    static std::optional<FileIdentity> ofDescriptor(int fd);
};

// A list file as the program last wrote or read it, kept open so that records that did
// not change are copied from it into the next save instead of being encoded again. The
// open descriptor keeps this version readable after a save has replaced the file.
// Safe to share between threads.
class WrittenListFile {
public:
    // The regular file at `path`, when it still is the version `expected` names.
    static std::shared_ptr<const WrittenListFile> open(const QString& path, const FileIdentity& expected);
    // The regular file at `path` that a save has just written, when it holds `size` bytes.
    static std::shared_ptr<const WrittenListFile> openWritten(const QString& path, qint64 size);
    ~WrittenListFile();
    WrittenListFile(const WrittenListFile&) = delete;
    WrittenListFile& operator=(const WrittenListFile&) = delete;

    // Whether nobody changed this version since (an editor writing into the file in
    // place would).
    bool isUnchanged() const;
    // Hands the bytes at [offset, offset + length) to the sink; false when they cannot all
    // be read or the sink refused them.
    bool copy(qint64 offset, qint64 length, const ByteSink& sink) const;

private:
    WrittenListFile(int fd, const FileIdentity& identity) : m_fd(fd), m_identity(identity) {}

    const int m_fd;
    const FileIdentity m_identity;
};

} // namespace corvalo
