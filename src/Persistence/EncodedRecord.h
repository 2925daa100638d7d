#pragma once

#include "Models/CountedPointer.h"
#include "Persistence/WrittenListFile.h"

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace corvalo {

// One record's array element of a list file. Until a save has written it, it shares the
// list's record, and a save encodes it; once written it holds only where the element lies
// in the file written, and later saves copy those bytes from there. A handle of one
// pointer: its copies are the same element, and a place stored through one is seen
// through all. Elements made together (the records read from a file, a list made anew)
// share an allocation, which counts the files their elements were written to once, not
// once per element; an element no list or save holds any more lets its record or file go
// at once. The record is kept untyped: the list that made the element knows its type.
// Safe on any thread.
class EncodedRecord {
public:
    // What a save takes of the element: the record to encode, or the file and the place
    // [offset, offset + length) its element was written at.
    struct Source {
        std::shared_ptr<const void> record;
        std::shared_ptr<const WrittenListFile> file;
        qint64 offset = 0;
        qint64 length = 0;
    };
    using Placements = QList<std::pair<qint64, qint64>>;

    // An element not written yet, for `record`.
    static EncodedRecord unwritten(std::shared_ptr<const void> record);
    // The same for each of these records.
    template <typename Record>
    static QList<EncodedRecord> unwritten(const QList<std::shared_ptr<const Record>>& records) {
        QList<EncodedRecord> elements = blank(records.size());
        for (qsizetype index = 0; index < records.size(); ++index) {
            elements.at(index).hold(records.at(index));
        }
        return elements;
    }
    // Elements already written to `file`, at these offsets and lengths; none when a place
    // is too large for an element to hold.
    static std::optional<QList<EncodedRecord>> writtenIn(const std::shared_ptr<const WrittenListFile>& file,
                                                         const Placements& placements);

    Source source() const;
    // The element now lies at [offset, offset + length) of `file`: the record goes, and
    // later saves copy the element from there. Nothing changes when the place is too large
    // for an element to hold.
    void storedAt(const std::shared_ptr<const WrittenListFile>& file, qint64 offset, qint64 length) const;

private:
    class Block;
    // One element in its block.
    struct Slot {
        std::atomic<quint32> references{1};
        quint32 position = 0; // in its block
        // Under the elements' lock: the number of the file written to among the block's,
        // and the place there; or (0) the record until then, boxed on its own.
        quint32 file = 0;
        quint32 length = 0;
        union {
            std::shared_ptr<const void>* record = nullptr;
            qint64 offset;
        };
    };

    explicit EncodedRecord(Slot* slot) noexcept : m_slot(slot) {}
    // `count` elements holding nothing yet.
    static QList<EncodedRecord> blank(qsizetype count);
    // Gives a blank element its record, before it is shared.
    void hold(std::shared_ptr<const void> record) const;
    static void retire(Slot* slot) noexcept;

    CountedPointer<Slot, &EncodedRecord::retire> m_slot;
};

} // namespace corvalo
