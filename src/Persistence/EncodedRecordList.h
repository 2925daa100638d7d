#pragma once

#include "Models/Expected.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/FileError.h"
#include "Persistence/RecordListEncoder.h"
#include "Persistence/WrittenListFile.h"

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace corvalo {

// One record's array element of a list file. Until a save has written it, it holds a
// copy of the record (sharing the record's texts), and a save encodes it; once written it
// holds only where the element lies in the file written, and later saves copy those bytes
// from there. Safe on any thread.
template <typename Record> class EncodedRecord {
public:
    explicit EncodedRecord(const Record& record) : m_record(std::make_shared<const Record>(record)) {}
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

// The records of a history file, newest first, each with its array element and its size
// for the storage budget, both worked out once when the record enters or changes. A save
// hands the writer a snapshot of the elements (`elements()`, shared until the list next
// changes): records written before are copied from the file they were written to, so a
// copy into a long history encodes nothing but the new record, and the list keeps no
// encoded record in memory. Adding the newest record or dropping the oldest costs the
// same at any length. Used from one thread; the snapshots may go to any thread. Records
// need `id`, `toJson()` and `totalStorageBytes()`.
template <typename Record> class EncodedRecordList {
public:
    using Element = std::shared_ptr<const EncodedRecord<Record>>;
    using Elements = QList<Element>;
    using Encoder = RecordListEncoder<Record>;

    EncodedRecordList() = default;
    explicit EncodedRecordList(QList<Record> records) { assign(std::move(records)); }

    const QList<Record>& records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const Record& at(qsizetype index) const { return m_records.at(index); }
    // The record's size for the storage budget, as `totalStorageBytes()` answered.
    const std::optional<qint64>& total(qsizetype index) const { return m_totals.at(index); }

    // Whether every record's size is known; and then their sum, or absent when it
    // does not fit in 64 bits.
    bool allTotalsKnown() const { return m_unknownTotals == 0; }
    std::optional<qint64> totalsSum() const {
        if (m_unknownTotals > 0 || m_totalsSum > std::numeric_limits<qint64>::max()) {
            return std::nullopt;
        }
        return qint64(m_totalsSum);
    }
    // The same over every record except those with the id.
    std::optional<qint64> totalsSumExcept(const QUuid& id) const {
        __int128 sum = m_totalsSum;
        qsizetype unknown = m_unknownTotals;
        for (qsizetype index = 0; index < m_records.size(); ++index) {
            if (m_records.at(index).id == id) {
                const auto& total = m_totals.at(index);
                total ? void(sum -= *total) : void(--unknown);
            }
        }
        if (unknown > 0 || sum > std::numeric_limits<qint64>::max()) {
            return std::nullopt;
        }
        return qint64(sum);
    }

    // The elements in list order, for a writer on another thread: shared until the list
    // next changes while the writer still holds them.
    Elements elements() const { return m_elements; }
    // The same with the record at `index` replaced by `record` (a save prepared before
    // the change is made).
    Elements elementsWith(qsizetype index, const Record& record) const {
        Elements result = elements();
        result[index] = makeElement(record);
        return result;
    }

    // Where each element of a document landed: its offset and length.
    using Placements = QList<std::pair<qint64, qint64>>;

    // Hands the whole file's bytes to the sink in order: records not written yet are
    // encoded (many of them on all cores), the others copied from their file. Fails with
    // `FileError::Kind::CopyChanged` when such a file was changed by someone else since;
    // a sink that refuses a piece ends the work early without an error. On a worker
    // thread.
    static Expected<void, FileError> writeDocument(const Elements& elements, const ByteSink& sink,
                                                   Placements* placements = nullptr) {
        Sources sources;
        sources.reserve(size_t(elements.size()));
        for (const Element& element : elements) {
            sources.push_back(element->source());
        }
        return writeDocument(sources, sink, placements);
    }

private:
    using Sources = std::vector<typename EncodedRecord<Record>::Source>;

    static Expected<void, FileError> writeDocument(const Sources& sources, const ByteSink& sink,
                                                   Placements* placements) {
        std::vector<const WrittenListFile*> checked;
        for (const auto& source : sources) {
            if (source.file &&
                std::find(checked.begin(), checked.end(), source.file.get()) == checked.end()) {
                if (!source.file->isUnchanged()) {
                    return FileError{FileError::Kind::CopyChanged, 0,
                                     QStringLiteral("the saved list was changed by another program")};
                }
                checked.push_back(source.file.get());
            }
        }
        DocumentSink out(sink, placements);
        if (sources.empty()) {
            out.write(Encoder::emptyDocument);
            return out.result();
        }
        out.write(Encoder::documentStart);
        // Encoded a window at a time, so that only that many encodings are held at once.
        constexpr qsizetype window = 1024;
        for (qsizetype first = 0; first < qsizetype(sources.size()) && out.isGood(); first += window) {
            const qsizetype last = std::min<qsizetype>(first + window, qsizetype(sources.size()));
            const QList<QByteArray> encoded = encodeShort(sources, first, last);
            for (qsizetype index = first; index < last && out.isGood(); ++index) {
                const auto& source = sources[size_t(index)];
                if (source.file) {
                    out.copyElement(index > 0, source);
                } else if (encoded.at(index - first).isNull()) {
                    out.streamElement(index > 0, *source.record);
                } else {
                    out.element(index > 0, encoded.at(index - first));
                }
            }
        }
        out.write(Encoder::documentEnd);
        return out.result();
    }

public:
    // The whole file's bytes (a save prepared by other means).
    static Expected<QByteArray, FileError> document(const Elements& elements) {
        QByteArray bytes;
        const auto written = writeDocument(elements, [&](QByteArrayView piece) {
            bytes.append(piece);
            return true;
        });
        if (!written) {
            return written.error();
        }
        return bytes;
    }

    // Replaces the file at `path` with the elements' document, atomically; afterwards
    // every element is copied from the new file. On a worker thread.
    static Expected<void, FileError> save(const QString& path, const Elements& elements) {
        Placements placements;
        qint64 size = 0;
        const auto written = AtomicFile::write(path, [&](const ByteSink& sink) {
            return writeDocument(
                elements,
                [&](QByteArrayView piece) {
                    size += piece.size();
                    return sink(piece);
                },
                &placements);
        });
        if (written) {
            storeAt(elements, WrittenListFile::openWritten(path, size), placements);
        }
        return written;
    }

    // The list of records just read from the file at `path` (`bytes` as read, of version
    // `identity`). When the file holds exactly the document of these records, it is
    // where the next save copies them from: none is encoded again, and no element holds a
    // second copy of its record meanwhile. Encodes every record; on a worker thread.
    static EncodedRecordList fromReadFile(QList<Record> records, const QString& path, const QByteArray& bytes,
                                          const FileIdentity& identity) {
        Sources sources;
        sources.reserve(size_t(records.size()));
        for (const Record& record : std::as_const(records)) {
            sources.push_back(
                {std::shared_ptr<const Record>(std::shared_ptr<void>(), &record), nullptr, 0, 0});
        }
        qint64 position = 0;
        Placements placements;
        const auto compared = writeDocument(
            sources,
            [&](QByteArrayView piece) {
                const bool same = position + piece.size() <= bytes.size() &&
                                  QByteArrayView(bytes).sliced(position, piece.size()) == piece;
                position += piece.size();
                return same;
            },
            &placements);
        sources.clear();
        std::shared_ptr<const WrittenListFile> file;
        if (compared && position == bytes.size() && placements.size() == records.size()) {
            file = WrittenListFile::open(path, identity);
        }
        if (!file) {
            return EncodedRecordList(std::move(records));
        }
        EncodedRecordList list;
        list.m_elements.reserve(records.size());
        for (const auto& [offset, length] : std::as_const(placements)) {
            list.m_elements.append(std::make_shared<const EncodedRecord<Record>>(file, offset, length));
        }
        list.m_records = std::move(records);
        list.countTotals();
        return list;
    }

    // Forgets where the records were written: the next save encodes every one afresh
    // (after a file they were copied from turned out changed).
    void renewElements() {
        for (qsizetype index = 0; index < m_records.size(); ++index) {
            m_elements[index] = makeElement(m_records.at(index));
        }
    }

    void assign(QList<Record> records) {
        m_records = std::move(records);
        m_elements.clear();
        m_elements.reserve(m_records.size());
        for (const Record& record : std::as_const(m_records)) {
            m_elements.append(makeElement(record));
        }
        countTotals();
    }
    void prepend(Record record) {
        m_elements.prepend(makeElement(record));
        m_totals.prepend(record.totalStorageBytes());
        count(m_totals.constFirst(), +1);
        m_records.prepend(std::move(record));
    }
    void replace(qsizetype index, Record record) {
        count(m_totals.at(index), -1);
        m_elements[index] = makeElement(record);
        m_totals[index] = record.totalStorageBytes();
        count(m_totals.at(index), +1);
        m_records[index] = std::move(record);
    }
    Record takeAt(qsizetype index) {
        count(m_totals.at(index), -1);
        m_elements.removeAt(index);
        m_totals.removeAt(index);
        return m_records.takeAt(index);
    }
    void removeAt(qsizetype index) { takeAt(index); }
    // Moves a record with its element: nothing is encoded again.
    void move(qsizetype from, qsizetype to) {
        m_records.move(from, to);
        m_elements.move(from, to);
        m_totals.move(from, to);
    }
    template <typename Predicate> qsizetype removeIf(const Predicate& predicate) {
        qsizetype removed = 0;
        for (qsizetype index = m_records.size() - 1; index >= 0; --index) {
            if (predicate(m_records.at(index))) {
                removeAt(index);
                ++removed;
            }
        }
        return removed;
    }
    // Keeps the records at these positions, in this order.
    void keep(const QList<qsizetype>& indices) {
        bool prefix = indices.size() <= m_records.size();
        for (qsizetype position = 0; prefix && position < indices.size(); ++position) {
            prefix = indices.at(position) == position;
        }
        if (prefix) { // the common case: the oldest records go
            while (m_records.size() > indices.size()) {
                removeAt(m_records.size() - 1);
            }
            return;
        }
        QList<Record> records;
        Elements elements;
        QList<std::optional<qint64>> totals;
        records.reserve(indices.size());
        elements.reserve(indices.size());
        totals.reserve(indices.size());
        m_totalsSum = 0;
        m_unknownTotals = 0;
        for (const qsizetype index : indices) {
            records.append(m_records.at(index));
            elements.append(m_elements.at(index));
            totals.append(m_totals.at(index));
            count(totals.constLast(), +1);
        }
        m_records = std::move(records);
        m_elements = std::move(elements);
        m_totals = std::move(totals);
    }

private:
    // The document's bytes on their way to a sink: elements copied from the same file
    // side by side with their separator are copied in one piece.
    class DocumentSink {
    public:
        DocumentSink(const ByteSink& sink, Placements* placements) : m_sink(sink), m_placements(placements) {}

        bool isGood() const { return m_good && !m_copyFailed; }
        Expected<void, FileError> result() {
            flushCopy();
            if (m_copyFailed) {
                return FileError{FileError::Kind::CopyChanged, 0,
                                 QStringLiteral("the saved list could not be read back")};
            }
            return {};
        }

        void write(QByteArrayView bytes) {
            flushCopy();
            put(bytes);
        }
        void element(bool separated, QByteArrayView bytes) {
            startElement(separated);
            place(bytes.size());
            put(bytes);
        }
        void streamElement(bool separated, const Record& record) {
            startElement(separated);
            const qint64 start = m_written;
            m_good = m_good && Encoder::writeElement(record, [&](QByteArrayView piece) {
                         put(piece);
                         return m_good;
                     });
            if (m_placements) {
                m_placements->append({start, m_written - start});
            }
        }
        void copyElement(bool separated, const typename EncodedRecord<Record>::Source& source) {
            if (m_copyFile == source.file.get() && separated &&
                source.offset == m_copyEnd + Encoder::separator.size()) {
                m_position += Encoder::separator.size();
                place(source.length);
                m_copyEnd = source.offset + source.length;
                return;
            }
            startElement(separated);
            m_copyFile = source.file.get();
            m_copyStart = source.offset;
            m_copyEnd = source.offset + source.length;
            place(source.length);
        }

    private:
        void startElement(bool separated) {
            if (separated) {
                write(Encoder::separator);
            } else {
                flushCopy();
            }
        }
        // The element of `length` bytes starts at the current position.
        void place(qint64 length) {
            if (m_placements) {
                m_placements->append({m_position, length});
            }
            m_position += length;
        }
        void put(QByteArrayView bytes) {
            m_good = m_good && m_sink(bytes);
            m_written += bytes.size();
            m_position = m_written;
        }
        void flushCopy() {
            if (!m_copyFile) {
                return;
            }
            const WrittenListFile* file = std::exchange(m_copyFile, nullptr);
            bool sinkRefused = false;
            const bool copied =
                m_good && file->copy(m_copyStart, m_copyEnd - m_copyStart, [&](QByteArrayView piece) {
                    sinkRefused = !m_sink(piece);
                    return !sinkRefused;
                });
            m_written += m_copyEnd - m_copyStart;
            if (!copied) {
                sinkRefused || !m_good ? void(m_good = false) : void(m_copyFailed = true);
            }
        }

        const ByteSink& m_sink;
        Placements* const m_placements;
        qint64 m_written = 0;  // bytes handed to the sink
        qint64 m_position = 0; // where the next byte lands: those plus the copy not made yet
        const WrittenListFile* m_copyFile = nullptr;
        qint64 m_copyStart = 0;
        qint64 m_copyEnd = 0;
        bool m_good = true;
        bool m_copyFailed = false;
    };

    // The encodings of the records in [first, last) that are neither written yet nor long
    // (a null array for the others).
    static QList<QByteArray> encodeShort(const std::vector<typename EncodedRecord<Record>::Source>& sources,
                                         qsizetype first, qsizetype last) {
        QList<const Record*> records;
        for (qsizetype index = first; index < last; ++index) {
            const auto& source = sources[size_t(index)];
            records.append(!source.file && !Encoder::hasLongText(*source.record) ? source.record.get()
                                                                                 : nullptr);
        }
        const auto encode = [](const Record* record) {
            return record ? Encoder::element(*record) : QByteArray();
        };
        const qsizetype toEncode = std::count_if(records.cbegin(), records.cend(), [](auto* r) { return r; });
        return toEncode >= Encoder::parallelThreshold ? QtConcurrent::blockingMapped(records, encode)
                                                      : serialMapped(records, encode);
    }
    template <typename Encode>
    static QList<QByteArray> serialMapped(const QList<const Record*>& records, const Encode& encode) {
        QList<QByteArray> result;
        result.reserve(records.size());
        for (const Record* record : records) {
            result.append(encode(record));
        }
        return result;
    }

    static void storeAt(const Elements& elements, std::shared_ptr<const WrittenListFile> file,
                        const Placements& placements) {
        if (!file || placements.size() != elements.size()) {
            return;
        }
        for (qsizetype index = 0; index < elements.size(); ++index) {
            elements.at(index)->storedAt(file, placements.at(index).first, placements.at(index).second);
        }
    }

    void countTotals() {
        m_totals.clear();
        m_totals.reserve(m_records.size());
        m_totalsSum = 0;
        m_unknownTotals = 0;
        for (const Record& record : std::as_const(m_records)) {
            m_totals.append(record.totalStorageBytes());
            count(m_totals.constLast(), +1);
        }
    }
    static Element makeElement(const Record& record) {
        return std::make_shared<const EncodedRecord<Record>>(record);
    }
    void count(const std::optional<qint64>& total, int sign) {
        if (total) {
            m_totalsSum += __int128(sign) * *total;
        } else {
            m_unknownTotals += sign;
        }
    }

    // Side by side, one per record.
    QList<Record> m_records;
    Elements m_elements;
    QList<std::optional<qint64>> m_totals;
    __int128 m_totalsSum = 0;
    qsizetype m_unknownTotals = 0;
};

} // namespace corvalo
