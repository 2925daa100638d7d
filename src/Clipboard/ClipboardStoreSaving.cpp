// Saving the clipboard history: the list goes to the background writer after every
// change, and an image file goes only once a saved list no longer names it. A failed
// save keeps the whole history in memory and is tried again with the next change and
// at quit.
#include "Clipboard/ClipboardStore.h"

namespace corvalo {

ClipboardStore::PrepareContextSave ClipboardStore::defaultPrepareContextSave() {
    return [](const QString& jsonFilePath, const AtomicFile::Producer& document) -> std::optional<QString> {
        auto pending = RecordListFile<ClipboardEntry>(jsonFilePath).prepareSave(document);
        return pending ? std::optional<QString>(*pending) : std::nullopt;
    };
}

void ClipboardStore::removeUnnamedImages(const QSet<QString>& fileNames) {
    for (const QString& name : fileNames) {
        if (!namesImage(name)) {
            m_assets->remove(name);
        }
    }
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

void ClipboardStore::saveAgainAfterFailure() {
    if (m_lastSaveFailed && m_writer && m_writer->isIdle() && m_allowsMetadataPersistence && !m_opening) {
        schedulePersist();
    }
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
    // The history stays in memory as it is, new images included (their files are
    // there): the next save, of the next change or at quit, writes them to the list.
    // Until then no saved list names them, so a run that never saves again leaves them
    // to the next start's sweep.
    m_releasedImages.unite(releasedImages);
    m_unsavedImages.unite(newImages);
}

} // namespace corvalo
