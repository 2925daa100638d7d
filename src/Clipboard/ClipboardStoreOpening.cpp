// Opening the clipboard history: reading and decoding the file on a worker, salvaging
// what a damaged file holds, keeping aside what cannot be used, showing the newest
// records early and applying what the user did to them meanwhile.
#include "Clipboard/ClipboardStore.h"

#include "Clipboard/HistoryItemEdit.h"
#include "Persistence/HistoryFiles.h"
#include "Platform/FreedMemory.h"

#include <algorithm>

namespace corvalo {

namespace {

const QString historyFileName = QStringLiteral("clipboard.json");

} // namespace

bool ClipboardStore::openFiles() {
    auto files = HistoryFiles<ClipboardEntry>::open(historyFileName, AppPaths::clipboardImagesFolder);
    if (!files) {
        return false;
    }
    m_metadataFile = files->list;
    m_assets = files->images;
    m_writer = std::make_unique<RecordListWriter<ClipboardEntry>>(this, *m_metadataFile);
    return true;
}

ClipboardStore::ReadHistory
ClipboardStore::readHistory(const RecordListFile<ClipboardEntry>& file, const ImageFolder& images,
                            const std::function<void(ClipboardRecords)>& headRead) {
    ReadHistory history;
    history.existed = file.exists();
    if (!history.existed) {
        history.list.emplace();
        // What an earlier start kept aside may name an image copied again.
        history.imagesKeptAside = HistoryRecordRules::keptAsideFor(file.path());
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
    // A barcode list without a JSON form could never be saved: the record goes on without
    // it. A record counts what its content measures, whatever size the file says; one with
    // neither a content to measure nor a size is kept aside with those that do not decode.
    const auto encodeBarcodes = DetectedBarcode::defaultListEncoder();
    const auto dropUnencodableBarcodes = [&](ClipboardEntry& entry) {
        if (entry.detectedBarcodes && !encodeBarcodes(*entry.detectedBarcodes)) {
            entry.detectedBarcodes.reset();
            history.changedOnRead = true;
        }
        return true;
    };
    // What cannot be used is kept before the file is ever written again; when even that
    // fails, the file is left as it is for the whole run.
    auto opened = HistoryRecordRules::open<ClipboardEntry>(
        file, images, measuredContent, dropUnencodableBarcodes, &identity, headRead ? readHeadSize : 0,
        headRead ? std::function<void(const QList<ClipboardEntry>&)>(showHead) : nullptr);
    auto& read = opened.read;
    history.changedOnRead = history.changedOnRead || opened.sizesChanged;
    history.keptAt = read.keptAt;
    history.droppedDuplicates = read.droppedDuplicates > 0;
    history.readInFull = read.inFull;
    history.notSavedBecause = read.notSavedBecause;
    history.imagesKeptAside = std::move(opened.keptAside);
    ClipboardRecords::Pointers shared;
    shared.reserve(read.records.size());
    for (ClipboardEntry& entry : read.records) {
        shared.append(std::make_shared<const ClipboardEntry>(std::move(entry)));
    }
    read.records = {};
    ClipboardRecords records(std::move(shared));
    // A file exactly as the program writes it is where the next saves copy these records
    // from: none is encoded again, nor held twice meanwhile.
    if (identity && read.inFull && !history.keptAt && !history.changedOnRead && read.mayRewrite) {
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

void ClipboardStore::showReadHead(const ClipboardRecords& head) {
    if (!m_opening || head.isEmpty()) {
        return; // the whole history came first
    }
    m_readHead = head;
    publishEntries();
}

void ClipboardStore::finishOpening(ReadHistory history) {
    m_opening = false;
    if (history.imagesKeptAside) {
        m_imagesKeptAside = *history.imagesKeptAside;
    }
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
        m_droppedDuplicateRecords = history.droppedDuplicates;
        // What could not be read is kept elsewhere: the file is written without it at once.
        const bool changedMeanwhile = applyChangesMadeWhileOpening();
        fileNeedsSave = fileNeedsSave || history.keptAt || !history.readInFull || history.changedOnRead ||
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
        // Images named only by what is kept aside stay with it; while a whole copy of a
        // damaged file is kept (its bytes searched for names, not read record by record),
        // every image stays, as the damage may have cut off a name.
        if (history.existed && history.imagesKeptAside && history.imagesKeptAside->readRecordByRecord()) {
            removeImagesNobodyNames(m_imagesKeptAside.allNames());
        }
    } else {
        // No image is kept with a history that is never written: those copied meanwhile go.
        const QSet<QString> written = std::exchange(m_unsavedImages, {});
        m_releasedImages.clear();
        const qsizetype dropped = m_list.removeIf([&](const ClipboardEntry& entry) {
            return entry.imageFilename && written.contains(*entry.imageFilename);
        });
        for (const QString& name : written) {
            m_assets->remove(name);
        }
        if (dropped > 0) {
            setLastSkippedItemReason(notSavedInThisRunMessage);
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

} // namespace corvalo
