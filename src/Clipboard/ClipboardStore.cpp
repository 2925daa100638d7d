#include "Clipboard/ClipboardStore.h"

#include "Clipboard/ClipboardContent.h"
#include "Clipboard/HistoryItemEdit.h"
#include "Clipboard/HistoryPruner.h"
#include "Clipboard/StorageBudget.h"
#include "Models/ItemUserFields.h"
#include "Models/RecordLookup.h"
#include "Persistence/HistoryFiles.h"
#include "Persistence/SettingsStore.h"
#include "Platform/FreedMemory.h"

#include <QMetaObject>

#include <algorithm>

#include <vector>

namespace corvalo {

namespace {

const QString historyFileName = QStringLiteral("clipboard.json");
const QString imageFolderName = QStringLiteral("Clipboard");
constexpr qint64 maximumRetentionDays = 365;

// The size a text copy counts: its UTF-8 bytes and every rich representation.
qint64 textStorageBytes(qint64 utf8Bytes, const std::optional<QMap<QString, QByteArray>>& representations) {
    qint64 count = utf8Bytes;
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
    return [](const QString& jsonFilePath, const AtomicFile::Producer& document) -> std::optional<QString> {
        auto pending = RecordListFile<ClipboardEntry>(jsonFilePath).prepareSave(document);
        return pending ? std::optional<QString>(*pending) : std::nullopt;
    };
}

ClipboardStore::ClipboardStore(const SettingsStore& settingsStore, PrepareContextSave prepareContextSave,
                               QObject* parent)
    : ClipboardStore(settingsStore, Opening::now, std::move(prepareContextSave), parent) {}

ClipboardStore::ClipboardStore(const SettingsStore& settingsStore, Opening opening,
                               PrepareContextSave prepareContextSave, QObject* parent)
    : QObject(parent), m_settingsStore(settingsStore), m_prepareContextSave(std::move(prepareContextSave)),
      m_semanticAnalysisGeneration(QUuid::createUuid()), m_persistenceGeneration(QUuid::createUuid()) {
    if (!openFiles()) {
        return;
    }
    if (opening == Opening::now) {
        finishOpening(readHistory(*m_metadataFile, {}));
        return;
    }
    m_opening = true;
    m_openingWatcher = new QFutureWatcher<ReadHistory>(this);
    connect(m_openingWatcher, &QFutureWatcherBase::finished, this, &ClipboardStore::finishOpeningNow);
    // The store outlives the read (it waits for it), and a head still queued when it goes
    // goes with it.
    const auto headRead = [this](ClipboardRecords head) {
        QMetaObject::invokeMethod(
            this, [this, head = std::move(head)] { showReadHead(head); }, Qt::QueuedConnection);
    };
    m_openingWatcher->setFuture(
        QtConcurrent::run([file = *m_metadataFile, headRead] { return readHistory(file, headRead); }));
}

ClipboardStore::~ClipboardStore() {
    waitForSaves();
}

void ClipboardStore::waitForSaves() {
    finishOpeningNow();
    if (m_writer) {
        m_writer->waitForIdle();
    }
}

bool ClipboardStore::openFiles() {
    auto files = HistoryFiles<ClipboardEntry>::open(historyFileName, imageFolderName);
    if (!files) {
        return false;
    }
    m_metadataFile = files->list;
    m_assets = files->images;
    m_writer = std::make_unique<RecordListWriter<ClipboardEntry>>(this, *m_metadataFile);
    return true;
}

ClipboardStore::ReadHistory
ClipboardStore::readHistory(const RecordListFile<ClipboardEntry>& file,
                            const std::function<void(ClipboardRecords)>& headRead) {
    ReadHistory history;
    history.existed = file.exists();
    if (!history.existed) {
        history.list.emplace();
        return history;
    }
    std::optional<FileIdentity> identity;
    // The file is newest first: its head is what the first screens list, shown while the
    // rest of the file is read and the opening goes on.
    const auto showHead = [&](const QList<ClipboardEntry>& head) {
        ClipboardRecords::Pointers shown;
        shown.reserve(head.size());
        for (const ClipboardEntry& entry : head) {
            shown.append(std::make_shared<const ClipboardEntry>(entry));
        }
        headRead(ClipboardRecords(std::move(shown)));
    };
    // What cannot be used is kept before the file is ever written again; when even that
    // fails, the file is left as it is for the whole run.
    auto read = headRead ? file.readKeepingUnusable(&identity, readHeadSize, showHead)
                         : file.readKeepingUnusable(&identity);
    history.keptAt = read.keptAt;
    history.readInFull = read.inFull;
    history.notSavedBecause = read.notSavedBecause;
    if (read.mayRewrite) {
        if (const auto keptAside = HistoryFileRecovery::recordsKeptAside(file.path())) {
            history.imagesKeptAside.emplace();
            for (const QJsonValue& record : *keptAside) {
                const QJsonValue name = record[QStringLiteral("imageFilename")];
                if (name.isString()) {
                    history.imagesKeptAside->insert(name.toString());
                }
            }
        }
    }
    // A barcode list without a JSON form could never be saved: the record goes on without it.
    const auto encodeBarcodes = DetectedBarcode::defaultListEncoder();
    const auto takeRecord = [&](ClipboardEntry& entry) {
        if (entry.detectedBarcodes && !encodeBarcodes(*entry.detectedBarcodes)) {
            entry.detectedBarcodes.reset();
            history.strippedBarcodes = true;
        }
        return std::make_shared<const ClipboardEntry>(std::move(entry));
    };
    ClipboardRecords::Pointers shared;
    shared.reserve(read.records.size());
    for (ClipboardEntry& entry : read.records) {
        shared.append(takeRecord(entry));
    }
    read.records = {};
    ClipboardRecords records(std::move(shared));
    // A file exactly as the program writes it is where the next saves copy these records
    // from: none is encoded again, nor held twice meanwhile.
    if (identity && read.inFull && !history.keptAt && !history.strippedBarcodes && read.mayRewrite) {
        history.list.emplace(
            EncodedRecordList<ClipboardEntry>::fromReadFile(std::move(records), file.path(), *identity));
    } else {
        history.list.emplace(std::move(records));
    }
    // The file's text and its parsed form are gone: their memory goes back to the system
    // rather than staying with the program for the rest of the run.
    FreedMemory::giveBackSoon();
    return history;
}

void ClipboardStore::finishOpeningNow() {
    if (!m_openingWatcher) {
        return;
    }
    QFutureWatcher<ReadHistory>* const watcher = std::exchange(m_openingWatcher, nullptr);
    watcher->disconnect(this);
    watcher->waitForFinished();
    ReadHistory history = watcher->result();
    watcher->deleteLater(); // this may run inside its own signal
    finishOpening(std::move(history));
}

void ClipboardStore::showReadHead(const ClipboardRecords& head) {
    if (!m_opening || head.isEmpty()) {
        return; // the whole history came first
    }
    m_readHead = head;
    publishEntries();
}

void ClipboardStore::finishOpening(ReadHistory history) {
    m_opening = false;
    m_readHead = {};
    m_entriesWhileOpening = {};
    // The copies made while the file was read, newest first.
    const ClipboardRecords meanwhile = m_list.records();
    bool fileNeedsSave = !meanwhile.isEmpty();
    if (!history.existed) {
        m_allowsMetadataPersistence = true;
        fileNeedsSave = true;
    } else if (history.list) {
        m_list = std::move(*history.list);
        // What could neither be used nor kept aside stays in the file, untouched this run.
        m_allowsMetadataPersistence = !history.notSavedBecause;
        m_notSavedBecause = history.notSavedBecause;
        m_keptUnreadableAt = history.keptAt;
        // What could not be read is kept elsewhere: the file is written without it at once.
        const bool changedMeanwhile = applyChangesMadeWhileOpening();
        fileNeedsSave = fileNeedsSave || history.keptAt || !history.readInFull || history.strippedBarcodes ||
                        changedMeanwhile;
        for (auto it = meanwhile.crbegin(); it != meanwhile.crend(); ++it) {
            mergeNewest(*it);
        }
        QList<ClipboardEntry> deleted;
        m_list.removeIf([&](const ClipboardEntry& stored) {
            const bool wasDeleted = m_deletedWhileOpening.contains(stored.id);
            if (wasDeleted) {
                deleted.append(stored);
            }
            return wasDeleted;
        });
        for (const ClipboardEntry& entry : std::as_const(deleted)) {
            removeAsset(entry);
        }
        fileNeedsSave = fileNeedsSave || !deleted.isEmpty();
    }
    m_deletedWhileOpening.clear();
    m_promotedWhileOpening.clear();
    m_editedWhileOpening.clear();
    if (m_allowsMetadataPersistence) {
        // Images named only by what is kept aside stay with it.
        if (history.readInFull && history.imagesKeptAside) {
            removeImagesNobodyNames(*history.imagesKeptAside);
        }
    } else {
        // No image is kept with a history that is never written: those copied meanwhile go.
        const QSet<QString> written = std::exchange(m_unsavedImages, {});
        m_releasedImages.clear();
        m_list.removeIf([&](const ClipboardEntry& entry) {
            return entry.imageFilename && written.contains(*entry.imageFilename);
        });
        for (const QString& name : written) {
            m_assets->remove(name);
        }
    }
    // A history that was read whole and that the prune leaves as it is stays untouched:
    // a long one is not rewritten at every start.
    if (pruneList(QDateTime::currentDateTimeUtc()) || fileNeedsSave) {
        persist();
    }
    Q_EMIT opened();
}

bool ClipboardStore::applyChangesMadeWhileOpening() {
    bool changed = false;
    for (auto edited = m_editedWhileOpening.cbegin(); edited != m_editedWhileOpening.cend(); ++edited) {
        const qsizetype index = indexOf(edited.key());
        if (index >= 0 && allowsChange(m_list.at(index), **edited)) {
            m_list.replace(index, **edited);
            changed = true;
        }
    }
    // Each moves up with the date it was copied back at; the prune orders them among the
    // copies made meanwhile.
    for (auto promoted = m_promotedWhileOpening.cbegin(); promoted != m_promotedWhileOpening.cend();
         ++promoted) {
        const qsizetype index = indexOf(promoted.key());
        if (index >= 0) {
            ClipboardEntry moved = m_list.at(index);
            moved.createdAt = *promoted;
            m_list.move(index, 0);
            m_list.replace(0, std::move(moved));
            changed = true;
        }
    }
    if (changed) {
        renewSemanticAnalysisGeneration();
    }
    return changed;
}

ClipboardRecords::Pointer ClipboardStore::readHeadRecord(const QUuid& entryID) const {
    if (!m_opening) {
        return nullptr;
    }
    if (const auto edited = m_editedWhileOpening.constFind(entryID); edited != m_editedWhileOpening.cend()) {
        return *edited;
    }
    const auto head = m_readHead.pointers();
    const auto found = std::find_if(head.cbegin(), head.cend(), [&](const ClipboardRecords::Pointer& read) {
        return read->id == entryID;
    });
    return found == head.cend() || m_deletedWhileOpening.contains(entryID) ? nullptr : *found;
}

void ClipboardStore::removeImagesNobodyNames(QSet<QString> named) {
    // What a run that ended before its save left behind: images of the store's own
    // name form (a content hash) that neither the history nor what is kept aside names.
    for (const ClipboardEntry& entry : m_list.records()) {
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
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return recordPreparedText(prepareText(text, richTextRepresentations), sourceApplicationName,
                              sourceBundleIdentifier, transformName);
}

ClipboardStore::PreparedText
ClipboardStore::prepareText(const QString& text,
                            std::optional<QMap<QString, QByteArray>> richTextRepresentations) {
    // One pass over the text, in pieces.
    ClipboardContent::TextDigest digest = ClipboardContent::textDigest(text);
    const qint64 storageBytes = textStorageBytes(digest.utf8Bytes, richTextRepresentations);
    return {std::move(digest.hash), std::move(digest.text), storageBytes, std::move(richTextRepresentations)};
}

std::optional<ClipboardEntry>
ClipboardStore::recordPreparedText(PreparedText text, const std::optional<QString>& sourceApplicationName,
                                   const std::optional<QString>& sourceBundleIdentifier,
                                   const std::optional<QString>& transformName,
                                   const std::optional<QDateTime>& createdAt) {
    if (text.text.isEmpty() || !shouldStore(text.storageBytes)) {
        return std::nullopt;
    }
    ClipboardEntry entry = newEntry(ClipboardEntryKind::text, std::move(text.contentHash),
                                    sourceApplicationName, sourceBundleIdentifier);
    if (createdAt) {
        entry.createdAt = *createdAt;
    }
    entry.transformName = transformName;
    entry.text = std::move(text.text);
    entry.richTextRepresentations = std::move(text.richTextRepresentations);
    entry.storageBytes = text.storageBytes;
    insert(entry);
    return entry;
}

std::optional<ClipboardEntry>
ClipboardStore::recordImage(const QByteArray& pngData, const std::optional<QString>& sourceApplicationName,
                            const std::optional<QString>& sourceBundleIdentifier) {
    // While the history is read, an image is taken in on trust: it goes again should the
    // file turn out to be unusable.
    if (!m_allowsMetadataPersistence && !m_opening) {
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
    mergeNewest(std::move(entry));
    renewSemanticAnalysisGeneration();
    if (m_opening) {
        publishEntries(); // pruned and saved once the history is read
        return;
    }
    prune(QDateTime::currentDateTimeUtc());
}

void ClipboardStore::mergeNewest(ClipboardEntry entry) {
    // Compared as digests: every copy looks through the whole history.
    const ContentHash& hash = entry.contentHash;
    const auto existing =
        std::find_if(m_list.records().cbegin(), m_list.records().cend(),
                     [&](const ClipboardEntry& stored) { return stored.contentHash == hash; });
    if (existing == m_list.records().cend()) {
        m_list.prepend(std::move(entry));
        return;
    }
    // The earlier record moves to the top and is replaced there: the records between
    // stay where they are.
    const qsizetype index = existing - m_list.records().cbegin();
    const ClipboardEntry old = *existing;
    m_list.move(index, 0);

    // A carried-over field is taken when it does not make the record larger than the
    // old one was, or when the history still fits with it.
    const auto takeIfAffordable = [&](const ClipboardEntry& candidate) {
        const auto oldTotal = old.totalStorageBytes();
        const auto candidateTotal = candidate.totalStorageBytes();
        if (!oldTotal || !candidateTotal) {
            return;
        }
        if (*oldTotal >= *candidateTotal || fitsBudgetReplacingNewest(candidate)) {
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
    m_list.replace(0, std::move(entry));
    if (old.imageFilename != m_list.at(0).imageFilename) {
        removeAsset(old);
    }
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
    return fitsBudget(entry, replacing ? std::optional<QUuid>(replacing->id) : std::nullopt);
}

// What fitsStorageBudget answers, from the sizes the list keeps: no record is measured again.
bool ClipboardStore::fitsBudget(const ClipboardEntry& candidate,
                                const std::optional<QUuid>& replacedID) const {
    const qint64 budget = storageBudget();
    const std::optional<qint64> candidateTotal = candidate.totalStorageBytes();
    if (!candidateTotal || *candidateTotal > budget) {
        return false;
    }
    const std::optional<qint64> others =
        replacedID ? m_list.totalsSumExcept(*replacedID) : m_list.totalsSum();
    qint64 sum = 0;
    return others && !__builtin_add_overflow(*candidateTotal, *others, &sum) && sum <= budget;
}

// The budget with the newest record (the one being merged) left out.
bool ClipboardStore::fitsBudgetReplacingNewest(const ClipboardEntry& candidate) const {
    const qint64 budget = storageBudget();
    const std::optional<qint64> candidateTotal = candidate.totalStorageBytes();
    const std::optional<qint64> all = m_list.totalsSum();
    const std::optional<qint64>& newest = m_list.total(0);
    if (!candidateTotal || *candidateTotal > budget || !all || !newest) {
        return false;
    }
    qint64 sum = 0;
    return !__builtin_add_overflow(*candidateTotal, *all - *newest, &sum) && sum <= budget;
}

// What allowsStorageChange answers, from the sizes the list keeps.
bool ClipboardStore::allowsChange(const ClipboardEntry& before, const ClipboardEntry& after) const {
    return allowsStorageGrowth(before, after, [&] {
        return fitsBudget(after, indexOf(before.id) >= 0 ? std::optional<QUuid>(before.id) : std::nullopt);
    });
}

void ClipboardStore::promote(const ClipboardEntry& entry) {
    const qsizetype index = indexOf(entry.id);
    if (index < 0) {
        if (readHeadRecord(entry.id)) {
            // Listed from the file still being read: it moves up as soon as the history is open.
            m_promotedWhileOpening.insert(entry.id, QDateTime::currentDateTimeUtc());
            renewSemanticAnalysisGeneration();
            publishEntries();
        }
        return;
    }
    ClipboardEntry stored = m_list.at(index);
    stored.createdAt = QDateTime::currentDateTimeUtc();
    m_list.move(index, 0);
    m_list.replace(0, std::move(stored));
    renewSemanticAnalysisGeneration();
    publishEntries();
    persist();
}

void ClipboardStore::deleteEntry(const ClipboardEntry& entry) {
    if (m_list.removeIf([&](const ClipboardEntry& stored) { return stored.id == entry.id; }) == 0) {
        if (readHeadRecord(entry.id)) {
            // Listed from the file still being read: it goes as soon as the history is open.
            m_deletedWhileOpening.insert(entry.id);
            publishEntries();
        }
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
    // The file on disk still names it until the next save is in place (and while it is
    // read, what it names is not known yet). A file that is not written this run names it
    // all the run: it stays.
    if ((m_allowsMetadataPersistence || m_opening) && m_writer) {
        m_releasedImages.insert(*entry.imageFilename);
    }
}

bool ClipboardStore::namesImage(const QString& fileName) const {
    return std::any_of(m_list.records().cbegin(), m_list.records().cend(),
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
    if (m_opening) {
        return setMetadataWhileOpening(name, note, tags, entryID);
    }
    if (!m_allowsMetadataPersistence || !m_metadataFile) {
        return false;
    }
    auto edit = HistoryItemEdit<ClipboardEntry>::change(m_list.records(), entryID, name, note, tags);
    if (edit.outcome != HistoryItemEdit<ClipboardEntry>::Outcome::changed) {
        return edit.outcome == HistoryItemEdit<ClipboardEntry>::Outcome::unchanged;
    }
    if (!allowsChange(m_list.at(edit.index), edit.updated)) {
        return false;
    }
    // Written before it is published: a change the user made is never shown as kept
    // when it could not be saved.
    if (!m_writer->saveNow(m_list.elementsWith(edit.index, edit.updated))) {
        return false;
    }
    m_persistenceGeneration = QUuid::createUuid();
    m_list.replace(edit.index, std::move(edit.updated));
    publishEntries();
    return true;
}

bool ClipboardStore::setMetadataWhileOpening(const std::optional<QString>& name,
                                             const std::optional<QString>& note,
                                             const std::optional<QStringList>& tags, const QUuid& entryID) {
    if (!m_metadataFile) {
        return false;
    }
    // Nothing is saved before the history is read: the change is shown now, and saved with
    // the first save once the history is open.
    const qsizetype index = indexOf(entryID);
    if (index >= 0) {
        auto edit = HistoryItemEdit<ClipboardEntry>::change(m_list.records(), entryID, name, note, tags);
        if (edit.outcome != HistoryItemEdit<ClipboardEntry>::Outcome::changed) {
            return edit.outcome == HistoryItemEdit<ClipboardEntry>::Outcome::unchanged;
        }
        if (!allowsChange(m_list.at(edit.index), edit.updated)) {
            return false;
        }
        m_list.replace(edit.index, std::move(edit.updated));
        publishEntries();
        return true;
    }
    const ClipboardRecords::Pointer listed = readHeadRecord(entryID);
    if (!listed) {
        return false;
    }
    const QList<ClipboardEntry> one{*listed};
    auto edit = HistoryItemEdit<ClipboardEntry>::change(one, entryID, name, note, tags);
    if (edit.outcome != HistoryItemEdit<ClipboardEntry>::Outcome::changed) {
        return edit.outcome == HistoryItemEdit<ClipboardEntry>::Outcome::unchanged;
    }
    // The budget is weighed once the whole history is known.
    m_editedWhileOpening.insert(entryID, std::make_shared<const ClipboardEntry>(std::move(edit.updated)));
    publishEntries();
    return true;
}

bool ClipboardStore::setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                             const QUuid& entryID) {
    const qsizetype index = indexOf(entryID);
    if (index >= 0) {
        return setMetadata(m_list.at(index).name, note, tags, entryID);
    }
    const ClipboardRecords::Pointer listed = readHeadRecord(entryID);
    return listed && setMetadata(listed->name, note, tags, entryID);
}

void ClipboardStore::prune(const QDateTime& now) {
    if (m_opening) {
        return; // the history is pruned as soon as it is read
    }
    pruneList(now);
    persist();
}

bool ClipboardStore::pruneList(const QDateTime& now) {
    const AppSettings& settings = m_settingsStore.settings();
    const ClipboardRecords& entries = m_list.records();

    // The pruner works on positions, with the sizes the list keeps for each record.
    const qsizetype count = entries.size();
    QList<qsizetype> sized;
    QList<qsizetype> unsized;
    sized.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        (m_list.total(index) ? sized : unsized).append(index);
    }
    const PruneResult<qsizetype> decision = HistoryPruner::retained(
        sized, now, settings.appliedClipboardLimit(),
        HistoryPruner::maximumAge(settings.appliedClipboardRetentionDays(), maximumRetentionDays),
        settings.appliedStorageBudgetBytes(), [&](qsizetype index) { return entries.at(index).createdAt; },
        [&](qsizetype index) { return *m_list.total(index); },
        [&](qsizetype index) { return ItemUserFields::marksItem(entries.at(index)); });

    bool changed = decision.kept.size() != sized.size();
    for (qsizetype position = 0; !changed && position < sized.size(); ++position) {
        const qsizetype keptIndex = decision.kept.at(position);
        const qsizetype handedIndex = sized.at(position);
        changed = keptIndex != handedIndex && !(entries.at(keptIndex) == entries.at(handedIndex));
    }

    bool listChanged = false;
    if (unsized.isEmpty() && decision.kept == sized) {
        publishEntries(); // nothing removed, nothing reordered
    } else {
        listChanged = true;
        QList<ClipboardEntry> dropped;
        for (const qsizetype index : unsized + decision.removed) {
            dropped.append(entries.at(index));
        }
        m_list.keep(decision.kept);
        publishEntries();
        // Only now: an image that a kept record also names must stay.
        for (const ClipboardEntry& entry : std::as_const(dropped)) {
            removeAsset(entry);
        }
        // A lowered limit may drop most of a long history at once.
        FreedMemory::giveBackSoon();
    }
    if (changed) {
        renewSemanticAnalysisGeneration();
    }
    return listChanged;
}

void ClipboardStore::publishEntries() {
    if (m_opening && !m_readHead.isEmpty()) {
        // The copies made meanwhile go first; a read record of the same content would be
        // merged into its copy once the history is open.
        const ClipboardRecords& meanwhile = m_list.records();
        ClipboardRecords::Pointers shown = meanwhile.pointers();
        ClipboardRecords::Pointers older;
        for (const ClipboardRecords::Pointer& read : m_readHead.pointers()) {
            const bool copiedAgain =
                std::any_of(meanwhile.cbegin(), meanwhile.cend(), [&](const ClipboardEntry& copy) {
                    return copy.contentHash == read->contentHash;
                });
            if (copiedAgain || m_deletedWhileOpening.contains(read->id)) {
                continue;
            }
            const ClipboardRecords::Pointer record = m_editedWhileOpening.value(read->id, read);
            if (const auto promoted = m_promotedWhileOpening.constFind(read->id);
                promoted != m_promotedWhileOpening.cend()) {
                auto moved = std::make_shared<ClipboardEntry>(*record);
                moved->createdAt = *promoted;
                shown.append(std::move(moved));
            } else {
                older.append(record);
            }
        }
        // The records copied back meanwhile take their places among the new copies.
        std::stable_sort(shown.begin(), shown.end(),
                         [](const ClipboardRecords::Pointer& a, const ClipboardRecords::Pointer& b) {
                             return a->createdAt > b->createdAt;
                         });
        shown.append(older);
        m_entriesWhileOpening = ClipboardRecords(std::move(shown));
    }
    Q_EMIT entriesChanged(entries());
}

void ClipboardStore::setLastSkippedItemReason(const std::optional<QString>& reason) {
    m_lastSkippedItemReason = reason;
    Q_EMIT lastSkippedItemReasonChanged(m_lastSkippedItemReason);
}

void ClipboardStore::persist() {
    m_persistenceGeneration = QUuid::createUuid();
    if (!m_allowsMetadataPersistence || !m_writer || m_opening) {
        return; // saved once the history is read
    }
    schedulePersist();
}

void ClipboardStore::schedulePersist() {
    m_writer->save(m_list.elements(),
                   [this, newImages = std::exchange(m_unsavedImages, {}),
                    releasedImages = std::exchange(m_releasedImages, {})](const auto& result) {
                       noteSaveResult(result, newImages, releasedImages);
                   });
}

bool ClipboardStore::persistEntryUpdate() {
    m_persistenceGeneration = QUuid::createUuid();
    if (!m_allowsMetadataPersistence || !m_writer || m_opening) {
        return false;
    }
    auto result = m_writer->saveNow(m_list.elements());
    if (!result && result.error().kind == FileError::Kind::CopyChanged) {
        m_list.renewElements(); // another program wrote into the file: every record is encoded again
        result = m_writer->saveNow(m_list.elements());
    }
    noteSaveResult(result, std::exchange(m_unsavedImages, {}), std::exchange(m_releasedImages, {}));
    return result.ok();
}

void ClipboardStore::noteSaveResult(const Expected<void, FileError>& result, const QSet<QString>& newImages,
                                    const QSet<QString>& releasedImages) {
    if (!result && result.error().kind == FileError::Kind::CopyChanged) {
        // Another program wrote into the file the unchanged records were copied from:
        // the list is written again with every record encoded afresh.
        m_list.renewElements();
        m_unsavedImages.unite(newImages);
        m_releasedImages.unite(releasedImages);
        schedulePersist();
        return;
    }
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
    const qsizetype removed = m_list.removeIf([&](const ClipboardEntry& entry) {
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
    return indexOfID(m_list.records(), entryID);
}

} // namespace corvalo
