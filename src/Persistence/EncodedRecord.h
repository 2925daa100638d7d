#pragma once

#include "Persistence/WrittenListFile.h"

#include <QtGlobal>

#include <memory>
#include <mutex>
#include <utility>

namespace corvalo {

// One record's array element of a list file. Until a save has written it, it shares the
// list's record, and a save encodes it; once written it
// holds only where the element lies in the file written, and later saves copy those bytes
// from there. Safe on any thread.
template <typename Record> class EncodedRecord {
public:
    explicit EncodedRecord(std::shared_ptr<const Record> record) : m_record(std::move(record)) {}
    // An element already written at [offset, offset + length) of `file`.
    EncodedRecord(std::shared_ptr<const WrittenListFile> file, qint64 offset, qint64 length)
        : m_file(std::move(file)), m_offset(offset), m_length(length) {}
    EncodedRecord(const EncodedRecord&) = delete;
    EncodedRecord& operator=(const EncodedRecord&) = delete;

    // Either the record to encode, or the file and the place its element was written at.
    struct Source {
        std::shared_ptr<const Record> record;
        std::shared_ptr<const WrittenListFile> file;
        qint64 offset = 0;
        qint64 length = 0;
    };
    Source source() const {
        const std::lock_guard lock(stateMutex());
        return Source{m_record, m_file, m_offset, m_length};
    }
    // The element now lies at [offset, offset + length) of `file`: the record goes.
    void storedAt(std::shared_ptr<const WrittenListFile> file, qint64 offset, qint64 length) const {
        std::shared_ptr<const Record> released;
        std::shared_ptr<const WrittenListFile> previous;
        const std::lock_guard lock(stateMutex());
        released = std::exchange(m_record, nullptr);
        previous = std::exchange(m_file, std::move(file));
        m_offset = offset;
        m_length = length;
    }

private:
    // One lock for every element: it is held only to read or swap a few pointers.
    static std::mutex& stateMutex() {
        static std::mutex mutex;
        return mutex;
    }

    mutable std::shared_ptr<const Record> m_record; // until written
    mutable std::shared_ptr<const WrittenListFile> m_file;
    mutable qint64 m_offset = 0;
    mutable qint64 m_length = 0;
};

} // namespace corvalo
