#pragma once

#include "Clipboard/HistoryPruner.h"
#include "Models/AppSettings.h"
#include "Models/Expected.h"
#include "Models/OCRResult.h"
#include "Models/ScreenshotEntry.h"
#include "Persistence/FileError.h"
#include "Persistence/HistoryOpening.h"
#include "Persistence/HistoryRecordRules.h"
#include "Persistence/ImageFolder.h"
#include "Persistence/RecordListFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class SettingsStore;

// Why an edited copy was not added: the caller stopped wanting it, or a file error
// (no image folder or history file, not enough budget, a failed write or commit).
struct EditedCopyFailure {
    bool cancelled = false;
    FileError error; // meaningful when not cancelled

    static EditedCopyFailure cancellation() { return EditedCopyFailure{true, {}}; }
};

// The screenshot history: records newest first, kept in "screenshots.json" with one PNG
// per screenshot, named after its identifier, in the "Screenshots" folder. Prunes by
// count, age and byte budget, saves the whole list after every change and publishes it.
// Main thread only.
//
// What "screenshots.json" holds and cannot be used is kept beside it before it is written
// again (HistoryFileRecovery); when even that fails, the file is never written in that run:
// the history then lives in memory, and names, notes, tags and edited copies are refused.
// Its records follow the rules the clipboard history follows (HistoryRecordRules): each
// counts the bytes of its PNG whatever size the file says, and no PNG goes while a listed
// record or anything kept aside names it, nor while the file on disk does (a PNG goes only
// once a save of the list without it succeeded). A list that cannot be saved stays in
// memory, is said once, and is saved with the next change or at quit.
//
// Opened in the background, the history is read, decoded, pruned and, when it must be,
// saved on a worker while the program starts: until then `isOpen()` is false, the list
// holds the screenshots taken meanwhile and, once the file is decoded, the records read
// (listed before their PNGs are measured), nothing is saved, names, notes and tags are
// refused, recognition results are refused for the records read, and an edited copy waits.
// Once every PNG is measured, the screenshots taken meanwhile join the history as its
// newest records, the list is pruned by the measured sizes and saved, and `opened` follows.
class ScreenshotStore : public QObject {
    Q_OBJECT

public:
    // Writes a pending file with the whole list beside the JSON file and answers its path.
    // Runs on a worker thread.
    using PrepareEditedSave = std::function<Expected<QString, FileError>(
        const QString& jsonFilePath, const QList<ScreenshotEntry>& entries)>;
    static PrepareEditedSave defaultPrepareEditedSave();

    using EditedCopyResult = Expected<ScreenshotEntry, EditedCopyFailure>;

    // Opens the history and prunes it at once.
    explicit ScreenshotStore(const SettingsStore& settingsStore,
                             PrepareEditedSave prepareEditedSave = defaultPrepareEditedSave(),
                             QObject* parent = nullptr);
    ScreenshotStore(const SettingsStore& settingsStore, HistoryOpening opening,
                    PrepareEditedSave prepareEditedSave = defaultPrepareEditedSave(),
                    QObject* parent = nullptr);
    // Waits for the opening, and tries once more to save a history whose last save failed.
    ~ScreenshotStore() override;

    // Whether the history file has been read (always, once `opened` was emitted).
    bool isOpen() const { return !m_opening; }
    // Blocks until the history is open.
    void waitUntilOpen();

    const QList<ScreenshotEntry>& entries() const { return m_entries; }
    // Renewed by every change of the list.
    QUuid persistenceGeneration() const { return m_persistenceGeneration; }
    bool hasMetadataFile() const { return m_metadataFile.has_value(); }
    // Where what "screenshots.json" held and could not be used was kept, when there was any.
    const std::optional<QString>& keptUnreadableAt() const { return m_keptUnreadableAt; }
    // Whether the file held a record twice: only the first was kept.
    bool droppedDuplicateRecords() const { return m_droppedDuplicateRecords; }
    // When "screenshots.json" may not be written in this run, which file and why.
    const std::optional<QString>& notSavedBecause() const { return m_notSavedBecause; }
    // Why something kept aside beside "screenshots.json" cannot be read, when it cannot; no
    // PNG goes meanwhile.
    const std::optional<QString>& keptAsideUnreadable() const { return m_imagesKeptAside.unreadable(); }

    // Writes the PNG and puts the new record first, then prunes. The record is answered
    // even when the prune removed it again. No budget check: the newest record is kept
    // whatever its size and the budget applies to the older ones. `pixelsPerPoint`: the
    // scale of the screen the image was taken on.
    Expected<ScreenshotEntry, FileError> add(const QByteArray& pngData, qint64 pixelWidth, qint64 pixelHeight,
                                             double pixelsPerPoint = 1.0);

    // An annotated image as a new record. Its PNG is written and the new list encoded on
    // worker threads; the list is committed only while the history and the settings are
    // exactly as when it was prepared, and prepared again otherwise. `isCurrent` (asked on
    // the main thread) says whether the caller still wants the copy. Any failure removes
    // the files this call wrote. The future finishes on the main thread. `pixelsPerPoint`:
    // the scale of the screenshot it was made from.
    QFuture<EditedCopyResult> addEditedCopy(const QByteArray& pngData, qint64 pixelWidth, qint64 pixelHeight,
                                            double pixelsPerPoint, std::function<bool()> isCurrent);

    // Stores the recognised text and table, and the barcodes when they fit the budget.
    bool updateOCR(const QUuid& entryID, const OCRResult& result);
    // Stores the first barcode scan; never replaces an earlier list.
    bool updateBarcodes(const QUuid& entryID, const QList<DetectedBarcode>& barcodes);

    // Saved before they are published: false (and nothing changed) when there is no
    // history file, the note is too long, the change does not fit or the save failed.
    bool setMetadata(const std::optional<QString>& name, const std::optional<QString>& note,
                     const std::optional<QStringList>& tags, const QUuid& entryID);
    // Keeps the stored name exactly as it is.
    bool setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                 const QUuid& entryID);

    // Removes the records with the entry's id and the entry's PNG, and saves.
    void deleteEntry(const ScreenshotEntry& entry);

    // The PNG's address; "/dev/null", which never holds an image, without an image folder.
    QUrl imageURL(const ScreenshotEntry& entry) const;

    // Applies the limits; saves when that changed the list, or when the last save failed.
    void prune(const QDateTime& now);

Q_SIGNALS:
    void entriesChanged(const QList<corvalo::ScreenshotEntry>& entries);
    // A save of the list failed, the first in a row of failures (the next one is reported
    // after a save succeeded again). The history stays in memory and is saved with the next
    // change, or at quit.
    void saveFailed(const QString& reason);
    // The history opened in the background has been read; `entriesChanged` came first.
    void opened();

private:
    struct EditedCopy;

    // What the workers read, then measured, pruned and saved.
    struct ReadHistory {
        QList<ScreenshotEntry> records;
        // Left out by the prune; their PNGs go once the list was saved without them.
        QList<ScreenshotEntry> removed;
        // When the file may not be written in this run, why.
        bool mayRewrite = true;
        std::optional<QString> notSavedBecause;
        std::optional<QString> keptAt;
        bool droppedDuplicates = false;
        // Saved even when the prune leaves it as it is: the file is not there, or held
        // what was kept aside.
        bool mustSave = true;
        std::optional<HistoryRecordRules::KeptAsideImages> imagesKeptAside;
        // How the save went, when the list was saved.
        std::optional<Expected<void, FileError>> saved;
    };

    // Reads and decodes the history, each record with the size the file gives it (only a
    // size that cannot be read is measured: whether the record can be used depends on it).
    static ReadHistory readRecords(const RecordListFile<ScreenshotEntry>& file, const ImageFolder& images);
    // Measures every PNG, prunes the history read with these settings by the measured sizes
    // and saves it when it must be: the file is not there yet, it holds what the history no
    // longer does (what was kept aside, sizes measured anew), or the prune changed the list.
    // A history read whole that the prune leaves as it is stays untouched: a long one is not
    // written again at every start.
    static ReadHistory settleHistory(const RecordListFile<ScreenshotEntry>& file, const ImageFolder& images,
                                     ReadHistory read, const AppSettings& settings, const QDateTime& now);
    // Lists the records read, after the screenshots taken meanwhile, and settles them on a
    // worker; the history opens once they are settled.
    void listReadRecords(ReadHistory read, const AppSettings& readWith);
    // Whether the record is one read from the file and listed before the history is open:
    // its PNG not measured yet, and replaced by its measured copy when the history opens.
    bool isShownBeforeItsOpening(const QUuid& entryID) const;
    // Installs what was read; the screenshots taken meanwhile stay the newest.
    void finishOpening(ReadHistory history, const AppSettings& readWith);
    // `saveUnchanged`: saves the list even when the prune changed nothing.
    void prune(const QDateTime& now, bool saveUnchanged);
    // The prune without its save: barcodes whose size cannot be computed are dropped, and
    // the limits leave out what they must. `changed` says whether the list changed.
    static PruneResult<ScreenshotEntry> prunedList(QList<ScreenshotEntry> entries,
                                                   const AppSettings& settings, const QDateTime& now,
                                                   bool& changed);
    static PruneResult<ScreenshotEntry> pruneDecision(const QList<ScreenshotEntry>& entries,
                                                      const AppSettings& settings, const QDateTime& now);
    // The record with the normalised barcodes, when they can be stored.
    std::optional<ScreenshotEntry> entryStoring(const ScreenshotEntry& entry,
                                                const QList<DetectedBarcode>& barcodes) const;
    bool hasStorageCapacity(const ScreenshotEntry& entry) const;
    ScreenshotEntry newRecord(const QByteArray& pngData, qint64 pixelWidth, qint64 pixelHeight) const;
    // What a screenshot's content counts: the bytes of its PNG; absent when it is not there.
    static std::optional<qint64> measuredContent(const ScreenshotEntry& entry, const ImageFolder& images);
    // Removes the PNGs of these records that nothing on disk names any more.
    void removeImages(const QList<ScreenshotEntry>& entries) const;
    // The names of those PNGs: none names them but the records given (HistoryRecordRules).
    QStringList removableImages(const QList<ScreenshotEntry>& entries) const;

    void attemptEditedCopy(const std::shared_ptr<EditedCopy>& copy);
    void failEditedCopy(const std::shared_ptr<EditedCopy>& copy, const EditedCopyFailure& failure,
                        const std::optional<QString>& pendingPath = std::nullopt);

    void setEntries(QList<ScreenshotEntry> entries);
    void entriesDidChange();
    // False when the list could not be saved, or was not saved while the history opens.
    bool persist();
    void noteSaveResult(const Expected<void, FileError>& saved);
    qsizetype indexOf(const QUuid& entryID) const;

    const SettingsStore& m_settingsStore;
    PrepareEditedSave m_prepareEditedSave;
    QList<ScreenshotEntry> m_entries;
    bool m_opening = false;
    BackgroundHistoryRead<ReadHistory> m_reading;
    QList<ScreenshotEntry> m_deletedWhileOpening; // their PNGs go once the history is open
    QSet<QUuid> m_shownWhileOpening;              // the records read, listed before the opening ends
    QUuid m_persistenceGeneration;
    std::optional<RecordListFile<ScreenshotEntry>> m_metadataFile;
    std::optional<QString> m_keptUnreadableAt;
    bool m_droppedDuplicateRecords = false;
    std::optional<QString> m_notSavedBecause;
    std::optional<ImageFolder> m_assets;
    HistoryRecordRules::KeptAsideImages m_imagesKeptAside;
    bool m_saveFailing = false;
};

} // namespace corvalo
