#include "Capture/ScreenshotStore.h"

#include "Clipboard/HistoryItemEdit.h"
#include "Clipboard/StorageBudget.h"
#include "Models/ItemUserFields.h"
#include "Models/RecordLookup.h"
#include "Persistence/HistoryRecordRules.h"
#include "Persistence/SettingsStore.h"

#include <algorithm>
#include <limits>

namespace corvalo {

namespace {

constexpr qint64 maximumRetentionDays = 90;

} // namespace

ScreenshotStore::PrepareEditedSave ScreenshotStore::defaultPrepareEditedSave() {
    return [](const QString& jsonFilePath, const QList<ScreenshotEntry>& entries) {
        return RecordListFile<ScreenshotEntry>(jsonFilePath).prepareSave(entries);
    };
}

ScreenshotStore::ScreenshotStore(const SettingsStore& settingsStore, PrepareEditedSave prepareEditedSave,
                                 QObject* parent)
    : ScreenshotStore(settingsStore, HistoryOpening::now, std::move(prepareEditedSave), parent) {}

ScreenshotStore::~ScreenshotStore() {
    // What is still listening may be partly gone at quit: the opening is finished and the
    // history saved without a word.
    blockSignals(true);
    waitUntilOpen();
    if (m_saveFailing) {
        persist();
    }
}

void ScreenshotStore::waitUntilOpen() {
    // The records read are listed before a second worker measures them.
    while (m_reading.isRunning()) {
        m_reading.finishNow();
    }
}

Expected<ScreenshotEntry, FileError> ScreenshotStore::add(const QByteArray& pngData, qint64 pixelWidth,
                                                          qint64 pixelHeight, double pixelsPerPoint) {
    if (!m_assets) {
        return FileError{FileError::Kind::NoSuchFile, ENOENT, QStringLiteral("no screenshot folder")};
    }
    ScreenshotEntry record = newRecord(pngData, pixelWidth, pixelHeight);
    record.pixelsPerPoint = pixelsPerPoint;
    if (auto written = m_assets->write(record.imageFilename, pngData); !written) {
        // Told by the folder: the user can do something about a folder (make room, make it
        // writable), nothing about a file named by an identifier.
        const FileError& error = written.error();
        return error.posixCode != 0 ? FileError::fromErrno(error.posixCode, m_assets->path()) : error;
    }
    m_entries.prepend(record);
    entriesDidChange();
    prune(QDateTime::currentDateTimeUtc(), true);
    return record;
}

ScreenshotEntry ScreenshotStore::newRecord(const QByteArray& pngData, qint64 pixelWidth,
                                           qint64 pixelHeight) const {
    ScreenshotEntry record;
    record.id = QUuid::createUuid();
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.imageFilename = ScreenshotEntry::imageFilenameFor(record.id);
    record.pixelWidth = pixelWidth;
    record.pixelHeight = pixelHeight;
    record.storageBytes = pngData.size();
    return record;
}

bool ScreenshotStore::updateOCR(const QUuid& entryID, const OCRResult& result) {
    const qsizetype index = indexOf(entryID);
    if (index < 0 || isShownBeforeItsOpening(entryID)) {
        return false;
    }
    ScreenshotEntry updated = m_entries.at(index);
    // Neither text nor table counts towards the size: no budget check for them.
    updated.recognizedText = result.text;
    updated.table = result.table;
    if (result.barcodes) {
        if (auto withBarcodes = entryStoring(updated, *result.barcodes)) {
            updated = *std::move(withBarcodes);
        }
    }
    m_entries[index] = std::move(updated);
    entriesDidChange();
    persist();
    return true;
}

bool ScreenshotStore::updateBarcodes(const QUuid& entryID, const QList<DetectedBarcode>& barcodes) {
    const qsizetype index = indexOf(entryID);
    if (index < 0 || isShownBeforeItsOpening(entryID) || m_entries.at(index).detectedBarcodes) {
        return false; // an earlier result, an empty list included, is never replaced here
    }
    auto updated = entryStoring(m_entries.at(index), barcodes);
    if (!updated) {
        return false;
    }
    m_entries[index] = *std::move(updated);
    entriesDidChange();
    persist();
    return true;
}

std::optional<ScreenshotEntry> ScreenshotStore::entryStoring(const ScreenshotEntry& entry,
                                                             const QList<DetectedBarcode>& barcodes) const {
    auto normalized = DetectedBarcode::normalized(barcodes);
    if (!normalized) {
        return std::nullopt;
    }
    ScreenshotEntry candidate = entry;
    candidate.detectedBarcodes = std::move(normalized);
    const auto candidateTotal = candidate.totalStorageBytes();
    if (!candidateTotal) {
        return std::nullopt;
    }
    const auto total = entry.totalStorageBytes();
    if ((total && *total >= *candidateTotal) || hasStorageCapacity(candidate)) {
        return candidate;
    }
    return std::nullopt;
}

bool ScreenshotStore::hasStorageCapacity(const ScreenshotEntry& entry) const {
    // The sizes of the records read are not measured yet while the history opens: only the
    // screenshots taken meanwhile count then, as the opening prunes the history anyway.
    QList<ScreenshotEntry> counted = m_entries;
    counted.removeIf([&](const ScreenshotEntry& listed) { return isShownBeforeItsOpening(listed.id); });
    return fitsStorageBudget(entry, counted, entry.id,
                             m_settingsStore.settings().appliedStorageBudgetBytes());
}

bool ScreenshotStore::setMetadata(const std::optional<QString>& name, const std::optional<QString>& note,
                                  const std::optional<QStringList>& tags, const QUuid& entryID) {
    // Nothing is saved before the history is read.
    if (!m_metadataFile || m_opening) {
        return false;
    }
    auto edit = HistoryItemEdit<ScreenshotEntry>::make(
        m_entries, entryID, name, note, tags, m_settingsStore.settings().appliedStorageBudgetBytes());
    if (edit.outcome != HistoryItemEdit<ScreenshotEntry>::Outcome::changed) {
        return edit.outcome == HistoryItemEdit<ScreenshotEntry>::Outcome::unchanged;
    }
    // Written before it is published: a change the user made is never shown as kept
    // when it could not be saved.
    if (!m_metadataFile->save(edit.entries)) {
        return false;
    }
    setEntries(std::move(edit.entries));
    return true;
}

bool ScreenshotStore::setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                              const QUuid& entryID) {
    const qsizetype index = indexOf(entryID);
    if (index < 0) {
        return false;
    }
    return setMetadata(m_entries.at(index).name, note, tags, entryID);
}

void ScreenshotStore::deleteEntry(const ScreenshotEntry& entry) {
    // The entry may be the listed one that setEntries frees: it is copied first.
    const ScreenshotEntry removed = entry;
    QList<ScreenshotEntry> remaining = m_entries;
    remaining.removeIf([&](const ScreenshotEntry& stored) { return stored.id == removed.id; });
    setEntries(std::move(remaining));
    if (m_opening) {
        m_deletedWhileOpening.append(removed);
    } else if (persist()) {
        removeImages({removed});
    }
}

QUrl ScreenshotStore::imageURL(const ScreenshotEntry& entry) const {
    const auto url = m_assets ? m_assets->fileURL(entry.imageFilename) : std::nullopt;
    return url.value_or(QUrl::fromLocalFile(QStringLiteral("/dev/null")));
}

void ScreenshotStore::removeImages(const QList<ScreenshotEntry>& entries) const {
    for (const QString& name : removableImages(entries)) {
        m_assets->remove(name);
    }
}

QStringList ScreenshotStore::removableImages(const QList<ScreenshotEntry>& entries) const {
    // A file that is not written this run still names them.
    if (!m_assets || !m_metadataFile) {
        return {};
    }
    QStringList names;
    for (const ScreenshotEntry& entry : entries) {
        if (HistoryRecordRules::mayRemoveImage(entry.imageFilename, m_imagesKeptAside,
                                               [&](const QString& name) {
                                                   return std::any_of(m_entries.cbegin(), m_entries.cend(),
                                                                      [&](const ScreenshotEntry& listed) {
                                                                          return listed.imageFilename == name;
                                                                      });
                                               })) {
            names.append(entry.imageFilename);
        }
    }
    return names;
}

PruneResult<ScreenshotEntry> ScreenshotStore::pruneDecision(const QList<ScreenshotEntry>& entries,
                                                            const AppSettings& settings,
                                                            const QDateTime& now) {
    return HistoryPruner::retained(
        entries, now, settings.appliedScreenshotLimit(),
        HistoryPruner::maximumAge(settings.appliedScreenshotRetentionDays(), maximumRetentionDays),
        settings.appliedStorageBudgetBytes(),
        [](const ScreenshotEntry& entry) { return entry.createdAt.toMSecsSinceEpoch(); },
        // A size that cannot be computed counts as the largest: such a record is kept
        // only as the newest, and exhausts the budget for everything older.
        [](const ScreenshotEntry& entry) {
            return entry.totalStorageBytes().value_or(std::numeric_limits<qint64>::max());
        },
        [](const ScreenshotEntry& entry) { return ItemUserFields::marksItem(entry); });
}

void ScreenshotStore::prune(const QDateTime& now) {
    // A list the prune leaves as it is is on disk already, unless its last save failed.
    prune(now, m_saveFailing);
}

void ScreenshotStore::prune(const QDateTime& now, bool saveUnchanged) {
    // The opening prunes with the settings of the moment it ends.
    if (m_opening) {
        return;
    }
    bool changed = false;
    PruneResult<ScreenshotEntry> decision = prunedList(m_entries, m_settingsStore.settings(), now, changed);
    if (!changed && !saveUnchanged) {
        return;
    }
    setEntries(std::move(decision.kept));
    if (persist()) {
        removeImages(decision.removed);
    }
}

PruneResult<ScreenshotEntry> ScreenshotStore::prunedList(QList<ScreenshotEntry> entries,
                                                         const AppSettings& settings, const QDateTime& now,
                                                         bool& changed) {
    changed = false;
    for (ScreenshotEntry& entry : entries) {
        if (!entry.totalStorageBytes()) {
            entry.detectedBarcodes.reset();
            changed = true;
        }
    }
    PruneResult<ScreenshotEntry> decision = pruneDecision(entries, settings, now);
    changed = changed || !decision.removed.isEmpty();
    return decision;
}

void ScreenshotStore::setEntries(QList<ScreenshotEntry> entries) {
    m_entries = std::move(entries);
    entriesDidChange();
}

void ScreenshotStore::entriesDidChange() {
    m_persistenceGeneration = QUuid::createUuid();
    Q_EMIT entriesChanged(m_entries);
}

bool ScreenshotStore::persist() {
    if (!m_metadataFile || m_opening) {
        return false;
    }
    // The file keeps its previous content when the save fails.
    const auto saved = m_metadataFile->save(m_entries);
    noteSaveResult(saved);
    return bool(saved);
}

void ScreenshotStore::noteSaveResult(const Expected<void, FileError>& saved) {
    if (!saved && !std::exchange(m_saveFailing, true)) {
        Q_EMIT saveFailed(saved.error().message);
    }
    if (saved) {
        m_saveFailing = false;
    }
}

qsizetype ScreenshotStore::indexOf(const QUuid& entryID) const {
    return indexOfID(m_entries, entryID);
}

} // namespace corvalo
