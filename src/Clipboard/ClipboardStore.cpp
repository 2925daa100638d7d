#include "Clipboard/ClipboardStore.h"

#include "Clipboard/ClipboardContent.h"
#include "Clipboard/HistoryItemEdit.h"
#include "Clipboard/HistoryPruner.h"
#include "Clipboard/StorageBudget.h"
#include "Models/ItemUserFields.h"
#include "Models/RecordLookup.h"
#include "Persistence/HistoryFiles.h"
#include "Persistence/SettingsStore.h"

#include <vector>

namespace corvalo {

namespace {

const QString historyFileName = QStringLiteral("clipboard.json");
const QString imageFolderName = QStringLiteral("Clipboard");
constexpr qint64 maximumRetentionDays = 365;

// The size a text copy counts: its UTF-8 bytes and every rich representation.
qint64 textStorageBytes(const QByteArray& utf8,
                        const std::optional<QMap<QString, QByteArray>>& representations) {
    qint64 count = utf8.size();
    if (representations) {
        for (const QByteArray& bytes : *representations) {
            count += bytes.size();
        }
    }
    return count;
}

ClipboardEntry newEntry(ClipboardEntryKind kind, QString contentHash,
                        const std::optional<QString>& applicationName,
                        const std::optional<QString>& bundleIdentifier) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = kind;
    entry.contentHash = std::move(contentHash);
    entry.createdAt = QDateTime::currentDateTimeUtc();
    entry.sourceApplicationName = applicationName;
    entry.sourceBundleIdentifier = bundleIdentifier;
    return entry;
}

} // namespace

const QString ClipboardStore::overBudgetMessage =
    QStringLiteral("The copied item is larger than the history storage budget.");

ClipboardStore::PrepareContextSave ClipboardStore::defaultPrepareContextSave() {
    return [](const QString& jsonFilePath, const QList<ClipboardEntry>& entries) -> std::optional<QString> {
        auto pending = RecordListFile<ClipboardEntry>(jsonFilePath).prepareSave(entries);
        return pending ? std::optional<QString>(*pending) : std::nullopt;
    };
}

ClipboardStore::ClipboardStore(const SettingsStore& settingsStore, PrepareContextSave prepareContextSave,
                               QObject* parent)
    : QObject(parent), m_settingsStore(settingsStore), m_prepareContextSave(std::move(prepareContextSave)),
      m_semanticAnalysisGeneration(QUuid::createUuid()), m_persistenceGeneration(QUuid::createUuid()) {
    const bool fileNeedsSave = open();
    // A history that was read whole and that the prune leaves as it is stays untouched:
    // a long one is not rewritten at every start.
    if (pruneList(QDateTime::currentDateTimeUtc()) || fileNeedsSave) {
        persist();
    }
}

ClipboardStore::~ClipboardStore() {
    waitForSaves();
}

void ClipboardStore::waitForSaves() {
    if (m_writer) {
        m_writer->waitForIdle();
    }
}

bool ClipboardStore::open() {
    auto files = HistoryFiles<ClipboardEntry>::open(historyFileName, imageFolderName);
    if (!files) {
        return false;
    }
    m_metadataFile = files->list;
    m_assets = files->images;
    m_writer = std::make_unique<RecordListWriter<ClipboardEntry>>(this, *m_metadataFile);
    if (!m_metadataFile->exists()) {
        m_allowsMetadataPersistence = true;
        removeImagesNobodyNames();
        return true;
    }
    auto lossy = m_metadataFile->readLossy();
    if (!lossy) {
        return false; // kept as it is for the whole run
    }
    m_entries = std::move(lossy->elements);
    // A file in which not one record could be read is kept as well: it is more likely
    // a file of another version than a history worth replacing with nothing.
    m_allowsMetadataPersistence = !(m_entries.isEmpty() && lossy->discarded > 0);
    if (m_allowsMetadataPersistence) {
        removeImagesNobodyNames();
    }
    // Records that could not be read are dropped from the file at once.
    return lossy->discarded > 0;
}

void ClipboardStore::removeImagesNobodyNames() {
    // What a run that ended before its save left behind: images of the store's own
    // name form (a content hash) that the history does not name.
    QSet<QString> named;
    for (const ClipboardEntry& entry : std::as_const(m_entries)) {
        if (entry.imageFilename) {
            named.insert(*entry.imageFilename);
        }
    }
    for (const QString& name : m_assets->contentHashFileNames()) {
        if (!named.contains(name)) {
            m_assets->remove(name);
        }
    }
}

std::optional<ClipboardEntry>
ClipboardStore::recordText(const QString& text, const std::optional<QString>& sourceApplicationName,
                           const std::optional<QString>& sourceBundleIdentifier,
                           const std::optional<QString>& transformName,
                           const std::optional<QMap<QString, QByteArray>>& richTextRepresentations) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty()) {
        return std::nullopt;
    }
    const qint64 byteCount = textStorageBytes(utf8, richTextRepresentations);
    if (!shouldStore(byteCount)) {
        return std::nullopt;
    }
    ClipboardEntry entry = newEntry(ClipboardEntryKind::text, ClipboardContent::hash(utf8),
                                    sourceApplicationName, sourceBundleIdentifier);
    entry.transformName = transformName;
    entry.text = text;
    entry.richTextRepresentations = richTextRepresentations;
    entry.storageBytes = byteCount;
    insert(entry);
    return entry;
}

std::optional<ClipboardEntry>
ClipboardStore::recordImage(const QByteArray& pngData, const std::optional<QString>& sourceApplicationName,
                            const std::optional<QString>& sourceBundleIdentifier) {
    if (!m_allowsMetadataPersistence) {
        return std::nullopt;
    }
    if (!shouldStore(pngData.size()) || !m_assets) {
        return std::nullopt;
    }
    QString contentHash = ClipboardContent::hash(pngData);
    const QString fileName = contentHash + QStringLiteral(".png");
    // One file per distinct image, written once: a repeated copy reuses it as it is.
    if (!m_assets->contains(fileName)) {
        const auto written = m_assets->write(fileName, pngData);
        if (!written) {
            setLastSkippedItemReason(written.error().message);
            return std::nullopt;
        }
        m_unsavedImages.insert(fileName);
    }
    m_releasedImages.remove(fileName);
    ClipboardEntry entry = newEntry(ClipboardEntryKind::image, std::move(contentHash), sourceApplicationName,
                                    sourceBundleIdentifier);
    entry.imageFilename = fileName;
    entry.storageBytes = pngData.size();
    insert(entry);
    return entry;
}

void ClipboardStore::recordFiles(const QList<QUrl>& fileURLs,
                                 const std::optional<QString>& sourceApplicationName,
                                 const std::optional<QString>& sourceBundleIdentifier) {
    if (fileURLs.isEmpty()) {
        return;
    }
    const QByteArray payload = ClipboardContent::canonicalFilePayload(fileURLs).toUtf8();
    ClipboardEntry entry = newEntry(ClipboardEntryKind::files, ClipboardContent::hash(payload),
                                    sourceApplicationName, sourceBundleIdentifier);
    entry.fileURLs = fileURLs;
    entry.storageBytes = payload.size();
    insert(std::move(entry));
}

void ClipboardStore::insert(ClipboardEntry entry) {
    const auto existing =
        std::find_if(m_entries.cbegin(), m_entries.cend(),
                     [&](const ClipboardEntry& stored) { return stored.contentHash == entry.contentHash; });
    if (existing != m_entries.cend()) {
        const ClipboardEntry old = *existing;
        m_entries.removeAt(existing - m_entries.cbegin());

        // A carried-over field is taken when it does not make the record larger than the
        // old one was, or when the history still fits with it.
        const auto takeIfAffordable = [&](const ClipboardEntry& candidate) {
            const auto oldTotal = old.totalStorageBytes();
            const auto candidateTotal = candidate.totalStorageBytes();
            if (!oldTotal || !candidateTotal) {
                return;
            }
            if (*oldTotal >= *candidateTotal || hasStorageCapacity(candidate, std::nullopt)) {
                entry = candidate;
            }
        };
        if (old.kind == ClipboardEntryKind::image && entry.kind == ClipboardEntryKind::image &&
            old.imageFilename == entry.imageFilename) {
            entry.recognizedText = old.recognizedText;
            if (old.detectedBarcodes) {
                ClipboardEntry candidate = entry;
                candidate.detectedBarcodes = old.detectedBarcodes;
                takeIfAffordable(candidate);
            }
        }
        if (!entry.semanticMetadata && old.semanticMetadata &&
            ClipboardContent::hasSameOriginalPayload(old, entry) &&
            old.semanticMetadata->structurallySafeForLoad(entry)) {
            if (const auto size = old.semanticMetadata->encodedByteCount()) {
                ClipboardEntry candidate = entry;
                candidate.semanticMetadata = old.semanticMetadata;
                candidate.semanticStorageBytes = *size;
                takeIfAffordable(candidate);
            }
        }
        // What the user added survives a repeated copy; the source context does not.
        if (!entry.name) {
            entry.name = old.name;
        }
        if (!entry.tags) {
            entry.tags = old.tags;
        }
        if (!entry.note) {
            entry.note = old.note;
        }
        if (old.imageFilename != entry.imageFilename) {
            removeAsset(old);
        }
    }
    m_entries.prepend(std::move(entry));
    renewSemanticAnalysisGeneration();
    prune(QDateTime::currentDateTimeUtc());
}

bool ClipboardStore::shouldStore(qint64 byteCount) {
    const bool fits = byteCount <= storageBudget();
    setLastSkippedItemReason(fits ? std::nullopt : std::optional<QString>(overBudgetMessage));
    return fits;
}

qint64 ClipboardStore::storageBudget() const {
    return m_settingsStore.settings().appliedStorageBudgetBytes();
}

bool ClipboardStore::hasStorageCapacity(const ClipboardEntry& entry,
                                        const std::optional<ClipboardEntry>& replacing) const {
    return fitsStorageBudget(entry, m_entries, replacing ? std::optional<QUuid>(replacing->id) : std::nullopt,
                             storageBudget());
}

bool ClipboardStore::allowsChange(const ClipboardEntry& before, const ClipboardEntry& after) const {
    return allowsStorageChange(before, after, m_entries, storageBudget());
}

void ClipboardStore::promote(const ClipboardEntry& entry) {
    const qsizetype index = indexOf(entry.id);
    if (index < 0) {
        return;
    }
    ClipboardEntry stored = m_entries.takeAt(index);
    stored.createdAt = QDateTime::currentDateTimeUtc();
    m_entries.prepend(std::move(stored));
    renewSemanticAnalysisGeneration();
    publishEntries();
    persist();
}

void ClipboardStore::deleteEntry(const ClipboardEntry& entry) {
    if (m_entries.removeIf([&](const ClipboardEntry& stored) { return stored.id == entry.id; }) == 0) {
        return;
    }
    renewSemanticAnalysisGeneration();
    removeAsset(entry);
    publishEntries();
    persist();
}

void ClipboardStore::removeAsset(const ClipboardEntry& entry) {
    if (entry.kind != ClipboardEntryKind::image || !entry.imageFilename || !m_assets ||
        namesImage(*entry.imageFilename)) {
        return;
    }
    if (m_allowsMetadataPersistence && m_writer) {
        // The file on disk still names it until the next save is in place.
        m_releasedImages.insert(*entry.imageFilename);
    } else {
        m_assets->remove(*entry.imageFilename);
    }
}

bool ClipboardStore::namesImage(const QString& fileName) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const ClipboardEntry& stored) { return stored.imageFilename == fileName; });
}

void ClipboardStore::removeUnnamedImages(const QSet<QString>& fileNames) {
    for (const QString& name : fileNames) {
        if (!namesImage(name)) {
            m_assets->remove(name);
        }
    }
}

std::optional<QUrl> ClipboardStore::imageURL(const ClipboardEntry& entry) const {
    if (!entry.imageFilename || !m_assets) {
        return std::nullopt;
    }
    return m_assets->fileURL(*entry.imageFilename);
}

bool ClipboardStore::setMetadata(const std::optional<QString>& name, const std::optional<QString>& note,
                                 const std::optional<QStringList>& tags, const QUuid& entryID) {
    if (!m_allowsMetadataPersistence || !m_metadataFile) {
        return false;
    }
    auto edit = HistoryItemEdit<ClipboardEntry>::make(m_entries, entryID, name, note, tags, storageBudget());
    if (edit.outcome != HistoryItemEdit<ClipboardEntry>::Outcome::changed) {
        return edit.outcome == HistoryItemEdit<ClipboardEntry>::Outcome::unchanged;
    }
    // Written before it is published: a change the user made is never shown as kept
    // when it could not be saved.
    if (!m_writer->saveNow(edit.entries)) {
        return false;
    }
    m_persistenceGeneration = QUuid::createUuid();
    setEntries(std::move(edit.entries));
    return true;
}

bool ClipboardStore::setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                             const QUuid& entryID) {
    const qsizetype index = indexOf(entryID);
    if (index < 0) {
        return false;
    }
    return setMetadata(m_entries.at(index).name, note, tags, entryID);
}

void ClipboardStore::prune(const QDateTime& now) {
    pruneList(now);
    persist();
}

bool ClipboardStore::pruneList(const QDateTime& now) {
    const AppSettings& settings = m_settingsStore.settings();
    bool listChanged = false;

    // A barcode list without a JSON form could never be saved: the record goes on without it.
    const auto encodeBarcodes = DetectedBarcode::defaultListEncoder();
    const qsizetype count = m_entries.size();
    for (qsizetype index = 0; index < count; ++index) {
        const auto& barcodes = m_entries.at(index).detectedBarcodes;
        if (barcodes && !encodeBarcodes(*barcodes)) {
            m_entries[index].detectedBarcodes.reset();
            listChanged = true;
        }
    }

    // The pruner works on positions, so that each record's size is computed only once.
    QList<qsizetype> sized;
    QList<qsizetype> unsized;
    std::vector<qint64> totals(size_t(count), 0);
    sized.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        if (const auto total = m_entries.at(index).totalStorageBytes()) {
            totals[size_t(index)] = *total;
            sized.append(index);
        } else {
            unsized.append(index);
        }
    }
    const PruneResult<qsizetype> decision = HistoryPruner::retained(
        sized, now, settings.appliedClipboardLimit(),
        HistoryPruner::maximumAge(settings.clipboardRetentionDays, maximumRetentionDays),
        settings.appliedStorageBudgetBytes(), [&](qsizetype index) { return m_entries.at(index).createdAt; },
        [&](qsizetype index) { return totals[size_t(index)]; },
        [&](qsizetype index) { return ItemUserFields::marksItem(m_entries.at(index)); });

    bool changed = decision.kept.size() != sized.size();
    for (qsizetype position = 0; !changed && position < sized.size(); ++position) {
        const qsizetype keptIndex = decision.kept.at(position);
        const qsizetype handedIndex = sized.at(position);
        changed = keptIndex != handedIndex && !(m_entries.at(keptIndex) == m_entries.at(handedIndex));
    }

    if (unsized.isEmpty() && decision.kept == sized) {
        publishEntries(); // nothing removed, nothing reordered
    } else {
        listChanged = true;
        QList<ClipboardEntry> dropped;
        for (const qsizetype index : unsized + decision.removed) {
            dropped.append(m_entries.at(index));
        }
        QList<ClipboardEntry> kept;
        kept.reserve(decision.kept.size());
        for (const qsizetype index : decision.kept) {
            kept.append(m_entries.at(index));
        }
        setEntries(std::move(kept));
        // Only now: an image that a kept record also names must stay.
        for (const ClipboardEntry& entry : dropped) {
            removeAsset(entry);
        }
    }
    if (changed) {
        renewSemanticAnalysisGeneration();
    }
    return listChanged;
}

void ClipboardStore::setEntries(QList<ClipboardEntry> entries) {
    m_entries = std::move(entries);
    publishEntries();
}

void ClipboardStore::publishEntries() {
    Q_EMIT entriesChanged(m_entries);
}

void ClipboardStore::setLastSkippedItemReason(const std::optional<QString>& reason) {
    m_lastSkippedItemReason = reason;
    Q_EMIT lastSkippedItemReasonChanged(m_lastSkippedItemReason);
}

void ClipboardStore::persist() {
    m_persistenceGeneration = QUuid::createUuid();
    if (!m_allowsMetadataPersistence || !m_writer) {
        return;
    }
    m_writer->save(m_entries, [this, newImages = std::exchange(m_unsavedImages, {}),
                               releasedImages = std::exchange(m_releasedImages, {})](const auto& result) {
        noteSaveResult(result, newImages, releasedImages);
    });
}

bool ClipboardStore::persistEntryUpdate() {
    m_persistenceGeneration = QUuid::createUuid();
    if (!m_allowsMetadataPersistence || !m_writer) {
        return false;
    }
    const auto result = m_writer->saveNow(m_entries);
    noteSaveResult(result, std::exchange(m_unsavedImages, {}), std::exchange(m_releasedImages, {}));
    return result.ok();
}

void ClipboardStore::noteSaveResult(const Expected<void, FileError>& result, const QSet<QString>& newImages,
                                    const QSet<QString>& releasedImages) {
    if (result) {
        m_lastSaveFailed = false;
        // The file no longer names them: only now may they go.
        removeUnnamedImages(releasedImages);
        return;
    }
    if (!m_lastSaveFailed) {
        m_lastSaveFailed = true;
        Q_EMIT saveFailed(result.error().message);
    }
    m_releasedImages.unite(releasedImages);
    if (m_writer->hasQueuedWork()) {
        m_unsavedImages.unite(newImages); // the next save tries again
        return;
    }
    // A new image whose record never reached the file goes, and its record with it: the
    // history must never name a file that is not there.
    QSet<QString> dropped;
    for (const QString& name : newImages) {
        if (!m_unsavedImages.contains(name)) {
            dropped.insert(name);
        }
    }
    if (dropped.isEmpty()) {
        return;
    }
    const qsizetype removed = m_entries.removeIf([&](const ClipboardEntry& entry) {
        return entry.imageFilename && dropped.contains(*entry.imageFilename);
    });
    for (const QString& name : dropped) {
        m_assets->remove(name);
        m_releasedImages.remove(name);
    }
    if (removed > 0) {
        renewSemanticAnalysisGeneration();
        publishEntries();
    }
}

qsizetype ClipboardStore::indexOf(const QUuid& entryID) const {
    return indexOfID(m_entries, entryID);
}

} // namespace corvalo
