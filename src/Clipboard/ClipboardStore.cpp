// The clipboard store's records: recording a copy (merged with an earlier one of the same
// content), moving one to the top, deleting one, changing what the user added to one, and
// publishing the list. Opening, saving and the limits have files of their own.
#include "Clipboard/ClipboardStore.h"

#include "Clipboard/ClipboardContent.h"
#include "Clipboard/HistoryItemEdit.h"
#include "Models/RecordLookup.h"

#include <QMetaObject>

#include <algorithm>

namespace corvalo {

namespace {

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

// What a copy of file references counts and is hashed by.
QByteArray filesPayload(const QList<QUrl>& fileURLs) {
    return ClipboardContent::canonicalFilePayload(fileURLs).toUtf8();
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
const QString ClipboardStore::notSavedInThisRunMessage =
    QStringLiteral("the clipboard history is not saved in this run");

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
        finishOpening(readHistory(*m_metadataFile, *m_assets, {}));
        return;
    }
    m_opening = true;
    // The store outlives the read (it waits for it), and a head still queued when it goes
    // goes with it.
    const auto headRead = [this](ClipboardRecords head) {
        QMetaObject::invokeMethod(
            this, [this, head = std::move(head)] { showReadHead(head); }, Qt::QueuedConnection);
    };
    m_reading.start(
        this,
        [file = *m_metadataFile, images = *m_assets, headRead] {
            return readHistory(file, images, headRead);
        },
        [this](ReadHistory history) { finishOpening(std::move(history)); });
}

ClipboardStore::~ClipboardStore() {
    // What is still listening may be partly gone at quit: the opening is finished and the
    // history saved without a word.
    blockSignals(true);
    m_reading.finishNow();
    saveAgainAfterFailure();
    waitForSaves();
}

void ClipboardStore::waitForSaves() {
    m_reading.finishNow();
    if (m_writer) {
        m_writer->waitForIdle();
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

std::optional<qint64> ClipboardStore::measuredContent(const ClipboardEntry& entry,
                                                      const ImageFolder& images) {
    switch (entry.kind) {
    case ClipboardEntryKind::text:
        return textStorageBytes(entry.text ? ClipboardContent::utf8Length(*entry.text) : 0,
                                entry.richTextRepresentations);
    case ClipboardEntryKind::image:
        // The file holds the PNG exactly as it was copied.
        return entry.imageFilename ? images.fileSize(*entry.imageFilename) : std::nullopt;
    case ClipboardEntryKind::files:
        return filesPayload(entry.fileURLs).size();
    }
    return std::nullopt;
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
    if ((!m_allowsMetadataPersistence && !m_opening) || !m_assets) {
        setLastSkippedItemReason(notSavedInThisRunMessage);
        return std::nullopt;
    }
    if (!shouldStore(pngData.size())) {
        return std::nullopt;
    }
    QString contentHash = ClipboardContent::hash(pngData);
    const QString fileName = contentHash + QStringLiteral(".png");
    // One file per distinct image: a repeated copy reuses it when it holds the image, and
    // mends it when it does not (cut short, emptied, replaced).
    if (!m_assets->holds(fileName, pngData)) {
        // One that was there may be named by the file on disk: it is never one to take back.
        const bool wasThere = m_assets->contains(fileName);
        const auto written = m_assets->write(fileName, pngData);
        if (!written) {
            // Told by the folder: the user can do something about a folder (make room,
            // make it writable), nothing about a file named by a digest.
            const FileError& error = written.error();
            setLastSkippedItemReason(error.posixCode != 0
                                         ? FileError::fromErrno(error.posixCode, m_assets->path()).message
                                         : error.message);
            return std::nullopt;
        }
        if (!wasThere) {
            m_unsavedImages.insert(fileName);
        }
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
    const QByteArray payload = filesPayload(fileURLs);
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
    // The entry may be one of the records removed here: what is needed is taken first.
    const QUuid id = entry.id;
    const std::optional<QString> image =
        entry.kind == ClipboardEntryKind::image ? entry.imageFilename : std::nullopt;
    if (m_list.removeIf([&](const ClipboardEntry& stored) { return stored.id == id; }) == 0) {
        if (readHeadRecord(id)) {
            // Listed from the file still being read: it goes as soon as the history is open.
            m_deletedWhileOpening.insert(id);
            publishEntries();
        }
        return;
    }
    renewSemanticAnalysisGeneration();
    if (image) {
        releaseImage(*image);
    }
    publishEntries();
    persist();
}

void ClipboardStore::removeAsset(const ClipboardEntry& entry) {
    if (entry.kind == ClipboardEntryKind::image && entry.imageFilename) {
        releaseImage(*entry.imageFilename);
    }
}

void ClipboardStore::releaseImage(const QString& fileName) {
    if (!m_assets || namesImage(fileName)) {
        return;
    }
    // The file on disk still names it until the next save is in place (and while it is
    // read, what it names is not known yet). A file that is not written this run names it
    // all the run: it stays.
    if ((m_allowsMetadataPersistence || m_opening) && m_writer) {
        m_releasedImages.insert(fileName);
    }
}

bool ClipboardStore::namesImage(const QString& fileName) const {
    return !HistoryRecordRules::mayRemoveImage(fileName, m_imagesKeptAside, [&](const QString& name) {
        return std::any_of(m_list.records().cbegin(), m_list.records().cend(),
                           [&](const ClipboardEntry& stored) { return stored.imageFilename == name; });
    });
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

bool ClipboardStore::setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                             const QUuid& entryID) {
    const qsizetype index = indexOf(entryID);
    if (index >= 0) {
        return setMetadata(m_list.at(index).name, note, tags, entryID);
    }
    const ClipboardRecords::Pointer listed = readHeadRecord(entryID);
    return listed && setMetadata(listed->name, note, tags, entryID);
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

qsizetype ClipboardStore::indexOf(const QUuid& entryID) const {
    return indexOfID(m_list.records(), entryID);
}

} // namespace corvalo
