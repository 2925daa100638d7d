#pragma once

#include "Models/Expected.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/FileError.h"
#include "Persistence/RecordListEncoder.h"
#include "Persistence/WrittenListFile.h"

#include <QByteArray>
#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace corvalo {

// Writes a list file's document from its elements' sources, in order: records not
// written yet are encoded (many of them on all cores, a window at a time, so that only
// that many encodings are held at once; a long text in pieces), the others copied from the
// file they were written to. Stateless.
template <typename Record> class RecordListDocument {
public:
    RecordListDocument() = delete;

    using Encoder = RecordListEncoder<Record>;
    // Where one element comes from: the record to encode, or the file and the place it was
    // written at.
    struct Source {
        std::shared_ptr<const Record> record;
        std::shared_ptr<const WrittenListFile> file;
        qint64 offset = 0;
        qint64 length = 0;
    };
    using Sources = std::vector<Source>;
    // Where each element of a document landed: its offset and length.
    using Placements = QList<std::pair<qint64, qint64>>;

    // Fails with `FileError::Kind::CopyChanged` when a file to copy from was changed by
    // someone else since it was written; a sink that refuses a piece ends the work early
    // without an error. With `placements`, where each element landed is appended there.
    static Expected<void, FileError> write(const Sources& sources, const ByteSink& sink,
                                           Placements* placements = nullptr) {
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
        void copyElement(bool separated, const Source& source) {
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
    static QList<QByteArray> encodeShort(const Sources& sources, qsizetype first, qsizetype last) {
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
};

} // namespace corvalo
