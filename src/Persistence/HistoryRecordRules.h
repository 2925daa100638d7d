#pragma once

#include "Persistence/HistoryFileRecovery.h"
#include "Persistence/ImageFolder.h"
#include "Persistence/RecordListFile.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace corvalo {

// The rules both histories (the clipboard's and the screenshots') apply to the records of
// their file: what size a record counts for the storage budget, which image files may go,
// and what the file gives the opening prune. One set of rules: a safeguard of one history
// is a safeguard of the other.
class HistoryRecordRules {
public:
    HistoryRecordRules() = delete;

    // The size a record's content counts, whatever the file says for it. A record with
    // content to measure by (a text, its file references, an image whose file is there)
    // counts what that measures (`measured`): a stored size only repeats that measure, and a
    // file edited by hand or damaged may say anything, an absurd size included. A record with
    // nothing to measure by (an image whose file is not there, or that names no file of the
    // program's) holds nothing on disk for its content and counts 0, however large the size
    // it claims: it can never push another record out. Absent when it has neither content
    // to measure nor a stored size that can be read (`stored` below zero): the record is
    // then not used, and is kept aside with those that do not decode.
    static std::optional<qint64> countedSize(qint64 stored, std::optional<qint64> measured);

    // A record just read with `storageBytes` set to what it counts; false when it cannot be
    // used (no size, or a total that still cannot be computed).
    template <typename Record> static bool settleSize(Record& record, std::optional<qint64> measured) {
        const std::optional<qint64> counted = countedSize(record.storageBytes, measured);
        if (!counted) {
            return false;
        }
        record.storageBytes = *counted;
        return record.totalStorageBytes().has_value();
    }

    // What a history's content measures, for `settleSize`; absent with nothing to measure by.
    // Runs on the thread that reads the file.
    template <typename Record>
    using MeasureContent = std::function<std::optional<qint64>(const Record&, const ImageFolder&)>;

    // What a history shown before its content is measured counts meanwhile: a size the file
    // gives as it gives it, the content measured (`measure`) only for a record whose stored
    // size cannot be read or gives no total (an absurd size beside barcodes), as whether it
    // can be used at all depends on it. Nothing is pruned by these sizes:
    // `settleTrustedSizes` gives the ones that count before any prune.
    template <typename Record>
    static MeasureContent<Record> trustingStoredSizes(MeasureContent<Record> measure) {
        return [measure = std::move(measure)](const Record& record,
                                              const ImageFolder& images) -> std::optional<qint64> {
            if (record.storageBytes < 0 || !record.totalStorageBytes()) {
                return measure(record, images);
            }
            return record.storageBytes;
        };
    }

    // The sizes records read with `trustingStoredSizes` count: what their content measures,
    // as `settleSize` gives it. True when one changed.
    template <typename Record>
    static bool settleTrustedSizes(QList<Record>& records, const ImageFolder& images,
                                   const MeasureContent<Record>& measure) {
        bool changed = false;
        for (Record& record : records) {
            const qint64 trusted = record.storageBytes;
            record.storageBytes = countedSize(trusted, measure(record, images)).value_or(trusted);
            changed = changed || record.storageBytes != trusted;
        }
        return changed;
    }

    // The image files that anything kept aside beside a history file names (the whole copy of
    // a damaged file, the records that could not be decoded), read once when the history
    // opens: nothing keeps more aside during the run. An image is removed only when neither a
    // listed record nor these name it (`mayRemoveImage`).
    class KeptAsideImages {
    public:
        KeptAsideImages() = default;
        explicit KeptAsideImages(HistoryFileRecovery::KeptImageNames kept)
            : m_names(std::move(kept.names)), m_readRecordByRecord(kept.readRecordByRecord),
              m_unreadable(std::move(kept.unreadable)) {}

        bool names(const QString& fileName) const { return m_names.contains(fileName); }
        const QSet<QString>& allNames() const { return m_names; }
        // False when something kept aside could not be read record by record: an image nobody
        // seems to name may still be named there.
        bool readRecordByRecord() const { return m_readRecordByRecord; }
        // Why something kept aside could not be read at all; while it cannot, it may name
        // any image, and no image of the history goes.
        const std::optional<QString>& unreadable() const { return m_unreadable; }

    private:
        QSet<QString> m_names;
        bool m_readRecordByRecord = true;
        std::optional<QString> m_unreadable;
    };

    // What is kept aside beside the history file at `historyPath`, whether that file is
    // there or not.
    static KeptAsideImages keptAsideFor(const QString& historyPath);

    // Whether the image file may be removed: no record of the list names it (`isListed`),
    // nothing kept aside does, and everything kept aside could be read.
    template <typename IsListed>
    static bool mayRemoveImage(const QString& fileName, const KeptAsideImages& keptAside, IsListed isListed) {
        return !keptAside.unreadable() && !keptAside.names(fileName) && !isListed(fileName);
    }

    // A history file read for opening: its records with their sizes settled (those that
    // cannot be used kept aside with those that do not decode), and the images that what is
    // kept aside names.
    template <typename Record> struct Opened {
        typename RecordListFile<Record>::Read read;
        // A record's size was settled to another value than the file says: the file is
        // written again.
        bool sizesChanged = false;
        // Absent when the file may not be written in this run: no image goes then.
        std::optional<KeptAsideImages> keptAside;
    };

    // Reads the file keeping aside what cannot be used (RecordListFile::readKeepingUnusable).
    // `complete`, when given, completes each record decoded before its size is settled; the
    // other arguments are readKeepingUnusable's.
    template <typename Record>
    static Opened<Record> open(const RecordListFile<Record>& file, const ImageFolder& images,
                               const MeasureContent<Record>& measure,
                               const typename RecordListFile<Record>::Completion& complete = {},
                               std::optional<FileIdentity>* identity = nullptr, qsizetype headSize = 0,
                               const std::function<void(const QList<Record>&)>& onHead = {}) {
        Opened<Record> opened;
        const auto settle = [&](Record& record) {
            if (complete && !complete(record)) {
                return false;
            }
            const qint64 stored = record.storageBytes;
            const bool usable = settleSize(record, measure(record, images));
            opened.sizesChanged = opened.sizesChanged || (usable && record.storageBytes != stored);
            return usable;
        };
        opened.read = file.readKeepingUnusable(identity, headSize, onHead, settle);
        if (opened.read.mayRewrite) {
            opened.keptAside = keptAsideFor(file.path());
        }
        return opened;
    }
};

} // namespace corvalo
