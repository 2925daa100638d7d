#pragma once

#include "Clipboard/ClipboardSemanticAnalysisToken.h"
#include "Models/ClipboardEntry.h"
#include "Models/OCRResult.h"
#include "Models/SharedRecordList.h"
#include "Persistence/EncodedRecordList.h"
#include "Persistence/HistoryFileRecovery.h"
#include "Persistence/HistoryOpening.h"
#include "Persistence/HistoryRecordRules.h"
#include "Persistence/ImageFolder.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/RecordListWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class SettingsStore;

using ClipboardRecords = SharedRecordList<ClipboardEntry>;

// The clipboard history: records newest first, kept in "clipboard.json" with one PNG per
// distinct copied image in the "Clipboard" folder. It keeps one record per content hash,
// refuses what does not fit the storage budget, prunes after every insertion, saves the
// whole list after every change and publishes it. Main thread only; the list is encoded
// and written on one background writer (newest state last), each record encoded once, and
// an image file goes only once a saved list no longer names it.
//
// Opened in the background, the history is read and decoded on a worker while the
// program starts: until then `isOpen()` is false, the list holds only the copies made
// meanwhile, nothing is saved, and changes that must be saved at once are refused. As
// soon as the records are decoded, the newest of them are published after the copies
// made meanwhile (to be listed while the rest of the opening goes on). What the user does
// to them meanwhile (copying one back, which moves it to the top; a new name, note or
// tags; deleting one) is shown at once and applied once the history is read. Once read,
// the copies made meanwhile join the history as newer records and `opened` follows.
//
// A "clipboard.json" that cannot be read in full (damaged, cut short, not a JSON array,
// unreadable) is kept whole beside it before anything is written, and the records that
// could be salvaged from it are the history; records that do not decode are kept in a
// file of their own before the file is written without them (`keptUnreadableAt` says
// where, to tell the user). Only when that keeping fails, or the file is no regular file,
// is the file left as it is for the run: the records read are shown, the history lives in
// memory (`notSavedBecause` says why), and images, names, notes, tags and semantic
// analysis are refused. No image file goes while a record on disk names it: unnamed
// images are swept only while nothing is kept aside but records that can be read. Each
// record read counts what its content measures, whatever size the file says. These rules
// are the screenshot history's too (HistoryRecordRules).
class ClipboardStore : public QObject {
    Q_OBJECT

public:
    // Writes a pending file with the whole list, as `document` produces it piece by piece,
    // beside the JSON file and answers its path, or absent when it could not. Runs on a
    // worker thread.
    using PrepareContextSave = std::function<std::optional<QString>(const QString& jsonFilePath,
                                                                    const AtomicFile::Producer& document)>;
    static PrepareContextSave defaultPrepareContextSave();

    // The store's own reasons for not keeping a copy, in English whatever the display
    // language: larger than the budget, and an image in a run whose history is not saved
    // (no file would name it).
    static const QString overBudgetMessage;
    static const QString notSavedInThisRunMessage;

    using Opening = HistoryOpening;

    // Opens the history and prunes it at once.
    explicit ClipboardStore(const SettingsStore& settingsStore,
                            PrepareContextSave prepareContextSave = defaultPrepareContextSave(),
                            QObject* parent = nullptr);
    ClipboardStore(const SettingsStore& settingsStore, Opening opening,
                   PrepareContextSave prepareContextSave = defaultPrepareContextSave(),
                   QObject* parent = nullptr);
    // Tries once more to save a history whose last save failed, and waits for the saves
    // still running.
    ~ClipboardStore() override;

    // Blocks until the history is open and every scheduled save reached the file (or failed).
    void waitForSaves();

    // Whether the history file has been read (always, once `opened` was emitted).
    bool isOpen() const { return !m_opening; }

    // How many of the newest records read are published before the whole history is open:
    // the first screens of a list.
    static constexpr qsizetype readHeadSize = 400;

    // Each record is shared, immutable, with whoever holds it (the library lists the same
    // records); a change replaces a record. While the history is being read, the copies
    // made meanwhile and then, once decoded, the newest records read.
    const ClipboardRecords& entries() const {
        return m_readHead.isEmpty() ? m_list.records() : m_entriesWhileOpening;
    }
    // Why the last copy was not recorded; absent after a budget check that passed.
    const std::optional<QString>& lastSkippedItemReason() const { return m_lastSkippedItemReason; }
    bool allowsMetadataPersistence() const { return m_allowsMetadataPersistence; }
    // Once open: where what the history file held and could not be used was kept, when
    // there was any.
    const std::optional<QString>& keptUnreadableAt() const { return m_keptUnreadableAt; }
    // Whether the file held a record twice: only the first was kept.
    bool droppedDuplicateRecords() const { return m_droppedDuplicateRecords; }
    // Once open: when the history file may not be written in this run, which file and why.
    const std::optional<QString>& notSavedBecause() const { return m_notSavedBecause; }
    // Once open: why something kept aside beside the history file cannot be read, when it
    // cannot; no image goes meanwhile.
    const std::optional<QString>& keptAsideUnreadable() const { return m_imagesKeptAside.unreadable(); }

    // Renewed by every change of the list that can make a pending semantic result stale.
    QUuid semanticAnalysisGeneration() const { return m_semanticAnalysisGeneration; }
    // Renewed by every save of the list.
    QUuid persistenceGeneration() const { return m_persistenceGeneration; }

    // Recording. Each answers the record as built (the published one may have taken the
    // name, tags, note and recognition of an earlier record with the same content), or
    // absent when nothing was recorded.
    std::optional<ClipboardEntry>
    recordText(const QString& text, const std::optional<QString>& sourceApplicationName = std::nullopt,
               const std::optional<QString>& sourceBundleIdentifier = std::nullopt,
               const std::optional<QString>& transformName = std::nullopt,
               const std::optional<QMap<QString, QByteArray>>& richTextRepresentations = std::nullopt);

    // A text's share of recording that grows with its size: its hash, its size and the form
    // a record keeps it in. Worked out on any thread, so that a large copy costs the main
    // thread only its insertion.
    struct PreparedText {
        QString contentHash;
        RecordText text;
        qint64 storageBytes = 0;
        std::optional<QMap<QString, QByteArray>> richTextRepresentations;
    };
    static PreparedText prepareText(const QString& text,
                                    std::optional<QMap<QString, QByteArray>> richTextRepresentations);
    // recordText for a prepared text; `createdAt` (default: now) dates a copy prepared
    // after it was made.
    std::optional<ClipboardEntry>
    recordPreparedText(PreparedText text, const std::optional<QString>& sourceApplicationName,
                       const std::optional<QString>& sourceBundleIdentifier,
                       const std::optional<QString>& transformName = std::nullopt,
                       const std::optional<QDateTime>& createdAt = std::nullopt);
    std::optional<ClipboardEntry>
    recordImage(const QByteArray& pngData, const std::optional<QString>& sourceApplicationName = std::nullopt,
                const std::optional<QString>& sourceBundleIdentifier = std::nullopt);
    // A copy that was refused before it was read, for being larger than the budget.
    void noteRefusedAsOverBudget() { setLastSkippedItemReason(overBudgetMessage); }
    // File references are recorded whatever their size.
    void recordFiles(const QList<QUrl>& fileURLs,
                     const std::optional<QString>& sourceApplicationName = std::nullopt,
                     const std::optional<QString>& sourceBundleIdentifier = std::nullopt);

    // Moves the stored record with the entry's id to the top, dated now.
    void promote(const ClipboardEntry& entry);
    // Removes the records with the entry's id, and its image when no other record names it.
    void deleteEntry(const ClipboardEntry& entry);

    // Saved before they are published: false (and nothing changed) when the save failed,
    // the note is too long, the change does not fit the budget or saving is not allowed.
    // While the history is being read, a change of a listed record is shown at once and
    // saved once the history is open.
    bool setMetadata(const std::optional<QString>& name, const std::optional<QString>& note,
                     const std::optional<QStringList>& tags, const QUuid& entryID);
    // Keeps the stored name exactly as it is.
    bool setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                 const QUuid& entryID);

    // Absent without an image file name or an image folder; the file may not exist.
    std::optional<QUrl> imageURL(const ClipboardEntry& entry) const;

    // Applies the count, age and byte limits of the settings, removes the images nobody
    // names any more and saves.
    void prune(const QDateTime& now);

    // Results of background work, applied only while their record is still there.
    bool updateOCR(const QUuid& entryID, const OCRResult& result);
    // Stores the first barcode scan of an image; never replaces an earlier list.
    bool updateBarcodes(const QUuid& entryID, const QList<DetectedBarcode>& barcodes);
    std::optional<ClipboardSemanticAnalysisToken> semanticAnalysisToken(const ClipboardEntry& entry) const;
    bool updateSemanticMetadata(const ClipboardSemanticAnalysisToken& token,
                                const ClipboardSemanticMetadata& metadata);
    bool updateSemanticMetadata(const QUuid& entryID,
                                const std::optional<ClipboardSemanticMetadata>& metadata);
    // Encodes the list with the new context on a worker thread and commits it on the main
    // thread only when no other save happened meanwhile, the setting is still on and
    // unchanged, the budget allows it and `isCurrent` still answers true. The future
    // finishes on the main thread with whether the context was committed and published.
    QFuture<bool> updateSourceContext(const QUuid& entryID, const ClipboardSourceContext& context,
                                      std::function<bool()> isCurrent);

Q_SIGNALS:
    void entriesChanged(const corvalo::ClipboardRecords& entries);
    void lastSkippedItemReasonChanged(const std::optional<QString>& reason);
    // A save of the history failed, the first in a row of failures (the next one is
    // reported after a save succeeded again). The history stays in memory.
    void saveFailed(const QString& reason);
    // The history opened in the background has been read; `entriesChanged` came first.
    void opened();

private:
    // What the worker read.
    struct ReadHistory {
        bool existed = false;
        std::optional<EncodedRecordList<ClipboardEntry>> list;
        bool readInFull = true;
        // A record was changed as it was read (a barcode list without a JSON form dropped,
        // a size measured again): the file is written again.
        bool changedOnRead = false;
        std::optional<QString> keptAt;
        bool droppedDuplicates = false;
        // When the file may not be written in this run, why.
        std::optional<QString> notSavedBecause;
        // The images named anywhere in what is kept aside; absent when the file may not be
        // written in this run (no image goes then).
        std::optional<HistoryRecordRules::KeptAsideImages> imagesKeptAside;
    };
    // `headRead`, when given, hears of the newest records as soon as they are decoded,
    // on the worker.
    static ReadHistory readHistory(const RecordListFile<ClipboardEntry>& file, const ImageFolder& images,
                                   const std::function<void(ClipboardRecords)>& headRead);
    // What a record's content counts, as recording counts it (HistoryRecordRules::countedSize
    // decides what a record read counts); absent when its image file is not there.
    static std::optional<qint64> measuredContent(const ClipboardEntry& entry, const ImageFolder& images);
    // The newest records read, shown until the history is open.
    void showReadHead(const ClipboardRecords& head);
    // False when the files cannot be made (the history then lives in memory).
    bool openFiles();
    // Merges the copies made while the history was being read and prunes.
    void finishOpening(ReadHistory history);
    // Applies what the user did to listed records while the history was being read;
    // true when anything changed.
    bool applyChangesMadeWhileOpening();
    // A record listed from the file still being read, as the user's changes left it.
    ClipboardRecords::Pointer readHeadRecord(const QUuid& entryID) const;
    bool setMetadataWhileOpening(const std::optional<QString>& name, const std::optional<QString>& note,
                                 const std::optional<QStringList>& tags, const QUuid& entryID);
    // Hands the list to the background writer.
    void schedulePersist();
    // Takes a new record in as the newest, merged with an earlier one of the same content.
    void mergeNewest(ClipboardEntry entry);
    bool fitsBudget(const ClipboardEntry& candidate, const std::optional<QUuid>& replacedID) const;
    bool fitsBudgetReplacingNewest(const ClipboardEntry& candidate) const;
    // The prune without its save; true when the list changed in any way.
    bool pruneList(const QDateTime& now);
    // Publishes the list after a prune dropped these records, and removes their assets.
    void finishDropping(const QList<ClipboardEntry>& dropped);
    void insert(ClipboardEntry entry);
    bool shouldStore(qint64 byteCount);
    bool hasStorageCapacity(const ClipboardEntry& entry,
                            const std::optional<ClipboardEntry>& replacing) const;
    bool allowsChange(const ClipboardEntry& before, const ClipboardEntry& after) const;
    void removeAsset(const ClipboardEntry& entry);
    // Lets the image go once a saved list no longer names it.
    void releaseImage(const QString& fileName);
    qint64 storageBudget() const;

    void publishEntries();
    void setLastSkippedItemReason(const std::optional<QString>& reason);
    void renewSemanticAnalysisGeneration() { m_semanticAnalysisGeneration = QUuid::createUuid(); }
    void persist();
    bool persistEntryUpdate();
    // When the last save failed and none is under way: saves the list once more (room may
    // have been made since).
    void saveAgainAfterFailure();
    void noteSaveResult(const Expected<void, FileError>& result, const QSet<QString>& newImages,
                        const QSet<QString>& releasedImages);
    // Whether a record on disk may name the image: a live one or one kept aside.
    bool namesImage(const QString& fileName) const;
    void removeUnnamedImages(const QSet<QString>& fileNames);
    void removeImagesNobodyNames(QSet<QString> named);
    qsizetype indexOf(const QUuid& entryID) const;

    const SettingsStore& m_settingsStore;
    PrepareContextSave m_prepareContextSave;
    EncodedRecordList<ClipboardEntry> m_list;
    bool m_opening = false;
    BackgroundHistoryRead<ReadHistory> m_reading;
    ClipboardRecords m_readHead;                                  // while opening, once decoded
    ClipboardRecords m_entriesWhileOpening;                       // the copies made meanwhile, then the head
    QSet<QUuid> m_deletedWhileOpening;                            // records of the head, removed once read
    QHash<QUuid, QDateTime> m_promotedWhileOpening;               // records of the head, moved up once read
    QHash<QUuid, ClipboardRecords::Pointer> m_editedWhileOpening; // records of the head, replaced once read
    std::optional<QString> m_keptUnreadableAt;
    bool m_droppedDuplicateRecords = false;
    std::optional<QString> m_notSavedBecause;
    std::optional<QString> m_lastSkippedItemReason;
    std::optional<RecordListFile<ClipboardEntry>> m_metadataFile;
    std::unique_ptr<RecordListWriter<ClipboardEntry>> m_writer; // with the file
    std::optional<ImageFolder> m_assets;
    // Image files written since the last save was scheduled, and those no record names
    // any more, waiting for a save that no longer names them.
    QSet<QString> m_unsavedImages;
    QSet<QString> m_releasedImages;
    HistoryRecordRules::KeptAsideImages m_imagesKeptAside;
    bool m_lastSaveFailed = false;
    bool m_allowsMetadataPersistence = false;
    QUuid m_semanticAnalysisGeneration;
    QUuid m_persistenceGeneration;
};

} // namespace corvalo
