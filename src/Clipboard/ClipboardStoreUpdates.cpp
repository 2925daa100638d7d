// The clipboard store's side of background work: recognition, barcode scans, semantic
// tags and source contexts arrive some time after their record was made, and are applied
// only while that record, and for some the store's generation, is still the one they
// started from.
#include "Clipboard/ClipboardStore.h"

#include "Clipboard/StorageBudget.h"
#include "Models/SemanticCatalog.h"
#include "Persistence/BackgroundWork.h"
#include "Persistence/SettingsStore.h"

#include <QFile>

namespace corvalo {

namespace {

// Only metadata of the one schema and catalogue this program writes, naming categories
// the catalogue knows, is stored.
bool isStorableMetadata(const ClipboardSemanticMetadata& metadata, const ClipboardEntry& entry) {
    if (!metadata.structurallySafeForLoad(entry) ||
        metadata.schemaVersion != ClipboardSemanticMetadata::currentSchemaVersion ||
        metadata.catalogVersion != ClipboardSemanticMetadata::currentCatalogVersion) {
        return false;
    }
    const auto isKnownCategory = [](const SemanticCategoryID& id) {
        const qsizetype length = id.rawValue().toUtf8().size();
        return length >= 1 && length <= ClipboardSemanticMetadata::maximumCategoryIDUTF8Bytes &&
               SemanticCatalog::category(id).has_value();
    };
    for (const SemanticCategoryID& id : metadata.canonicalCategoryIDs) {
        if (!isKnownCategory(id)) {
            return false;
        }
    }
    for (const ClipboardSemanticEntity& entity : metadata.extractedEntities) {
        if (!isKnownCategory(entity.categoryID)) {
            return false;
        }
    }
    return true;
}

// Removes a pending file when the update that prepared it ends, however it ends.
// After a commit there is nothing left under its name.
class PendingFileRemoval {
public:
    explicit PendingFileRemoval(QString path) : m_path(std::move(path)) {}
    ~PendingFileRemoval() { QFile::remove(m_path); }
    PendingFileRemoval(const PendingFileRemoval&) = delete;
    PendingFileRemoval& operator=(const PendingFileRemoval&) = delete;

private:
    QString m_path;
};

} // namespace

bool ClipboardStore::updateOCR(const QUuid& entryID, const OCRResult& result) {
    const qsizetype index = indexOf(entryID);
    if (index < 0) {
        return false;
    }
    const ClipboardEntry before = m_list.at(index);
    ClipboardEntry entry = before;
    // Recognised text does not count towards a record's size: no budget check.
    entry.recognizedText = result.text;
    if (result.barcodes) {
        if (auto barcodes = DetectedBarcode::normalized(*result.barcodes)) {
            ClipboardEntry candidate = entry;
            candidate.detectedBarcodes = std::move(barcodes);
            if (allowsChange(before, candidate)) {
                entry = std::move(candidate);
            }
        }
    }
    // Metadata that the new recognised text no longer supports goes.
    if (entry.semanticMetadata && !entry.semanticMetadata->structurallySafeForLoad(entry)) {
        entry.semanticMetadata.reset();
        entry.semanticStorageBytes = 0;
    }
    m_list.replace(index, std::move(entry));
    publishEntries();
    persist();
    return true;
}

bool ClipboardStore::updateBarcodes(const QUuid& entryID, const QList<DetectedBarcode>& barcodes) {
    const ClipboardRecords& entries = m_list.records();
    const auto it = std::find_if(entries.cbegin(), entries.cend(), [&](const ClipboardEntry& entry) {
        return entry.id == entryID && entry.kind == ClipboardEntryKind::image;
    });
    if (it == entries.cend() || it->detectedBarcodes) {
        return false; // an earlier result, an empty list included, is never replaced here
    }
    const qsizetype index = it - entries.cbegin();
    auto normalized = DetectedBarcode::normalized(barcodes);
    if (!normalized) {
        return false;
    }
    ClipboardEntry candidate = m_list.at(index);
    candidate.detectedBarcodes = std::move(normalized);
    if (!allowsChange(m_list.at(index), candidate)) {
        return false;
    }
    m_list.replace(index, std::move(candidate));
    publishEntries();
    persist();
    return true;
}

std::optional<ClipboardSemanticAnalysisToken>
ClipboardStore::semanticAnalysisToken(const ClipboardEntry& entry) const {
    if (!m_allowsMetadataPersistence || entry.kind != ClipboardEntryKind::text) {
        return std::nullopt;
    }
    const bool stored =
        std::any_of(m_list.records().cbegin(), m_list.records().cend(), [&](const ClipboardEntry& candidate) {
            return candidate.id == entry.id && candidate.contentHash == entry.contentHash;
        });
    if (!stored) {
        return std::nullopt;
    }
    return ClipboardSemanticAnalysisToken{entry.id, entry.contentHash, m_semanticAnalysisGeneration};
}

bool ClipboardStore::updateSemanticMetadata(const ClipboardSemanticAnalysisToken& token,
                                            const ClipboardSemanticMetadata& metadata) {
    if (token.generation != m_semanticAnalysisGeneration) {
        return false;
    }
    const bool stored =
        std::any_of(m_list.records().cbegin(), m_list.records().cend(), [&](const ClipboardEntry& entry) {
            return entry.id == token.entryID && entry.contentHash == token.contentHash;
        });
    return stored && updateSemanticMetadata(token.entryID, metadata);
}

bool ClipboardStore::updateSemanticMetadata(const QUuid& entryID,
                                            const std::optional<ClipboardSemanticMetadata>& metadata) {
    const qsizetype index = indexOf(entryID);
    if (index < 0) {
        return false;
    }
    const ClipboardEntry stored = m_list.at(index);
    if (metadata && !isStorableMetadata(*metadata, stored)) {
        return false;
    }
    const std::optional<qint64> size = metadata ? metadata->encodedByteCount() : std::optional<qint64>(0);
    if (!size) {
        return false;
    }
    ClipboardEntry updated = stored;
    updated.semanticMetadata = metadata;
    updated.semanticStorageBytes = *size;
    if (!allowsChange(stored, updated)) {
        return false;
    }
    m_list.replace(index, std::move(updated));
    publishEntries();
    if (!persistEntryUpdate()) {
        // Not kept in memory either: a tag the file does not hold would vanish at the next start.
        m_list.replace(index, stored);
        publishEntries();
        return false;
    }
    renewSemanticAnalysisGeneration();
    return true;
}

QFuture<bool> ClipboardStore::updateSourceContext(const QUuid& entryID, const ClipboardSourceContext& context,
                                                  std::function<bool()> isCurrent) {
    const auto refused = [] { return QtFuture::makeReadyFuture(false); };
    if (!m_allowsMetadataPersistence || !m_settingsStore.settings().captureSourceContext || !isCurrent() ||
        !m_metadataFile) {
        return refused();
    }
    const qsizetype index = indexOf(entryID);
    if (index < 0 || m_list.at(index).kind != ClipboardEntryKind::text) {
        return refused();
    }
    const ClipboardEntry stored = m_list.at(index);
    ClipboardEntry updated = stored;
    updated.sourceContext = context;
    if (!allowsChange(stored, updated)) {
        return refused();
    }
    using List = EncodedRecordList<ClipboardEntry>;
    List::Elements snapshot = m_list.elementsWith(index, updated);
    const QUuid persistenceBaseline = m_persistenceGeneration;
    const QUuid sourceContextBaseline = m_settingsStore.sourceContextGeneration();

    // Writing the whole list is the slow part: it runs on a worker, and the main thread
    // stays free meanwhile. The records written before are copied from their file, and
    // where each lands is kept, so that once committed the next saves copy them from there.
    struct Prepared {
        std::optional<QString> pendingPath;
        List::Layout layout;
    };
    SharedPromise<bool> committed;
    runInBackground(
        this,
        [prepare = m_prepareContextSave, path = m_metadataFile->path(),
         snapshot]() -> std::optional<Prepared> {
            Prepared prepared;
            prepared.pendingPath = prepare(path, [&](const ByteSink& sink) {
                prepared.layout = {};
                return List::writeDocument(snapshot, sink, &prepared.layout);
            });
            return prepared;
        },
        [this, committed, index, stored, updated = std::move(updated), snapshot, persistenceBaseline,
         sourceContextBaseline, isCurrent = std::move(isCurrent)](const std::optional<Prepared>& prepared) {
            if (!prepared || !prepared->pendingPath) {
                committed.finish(false);
                return;
            }
            const QString pendingPath = *prepared->pendingPath;
            auto removal = std::make_shared<PendingFileRemoval>(pendingPath);
            // Any save since the snapshot means the file holds something newer that the
            // older snapshot must not replace. The same list also keeps `index` valid.
            if (m_persistenceGeneration != persistenceBaseline ||
                !m_settingsStore.settings().captureSourceContext ||
                m_settingsStore.sourceContextGeneration() != sourceContextBaseline ||
                !hasStorageCapacity(updated, stored) || !isCurrent()) {
                committed.finish(false);
                return;
            }
            // The rename waits behind the saves still being written, which hold older lists.
            m_writer->run(
                [file = *m_metadataFile, pendingPath, snapshot,
                 layout = prepared->layout]() -> Expected<void, FileError> {
                    if (auto renamed = file.commitPreparedSave(pendingPath); !renamed) {
                        return renamed;
                    }
                    List::noteWritten(file.path(), snapshot, layout);
                    return {};
                },
                [this, committed, index, updated, snapshot, persistenceBaseline,
                 removal](const auto& result) {
                    // A save scheduled meanwhile has replaced the file with a list without it.
                    if (!result || m_persistenceGeneration != persistenceBaseline) {
                        committed.finish(false);
                        return;
                    }
                    m_persistenceGeneration = QUuid::createUuid();
                    m_list.replace(index, updated, snapshot.at(index));
                    publishEntries();
                    committed.finish(true);
                });
        });
    return committed.future();
}

} // namespace corvalo
