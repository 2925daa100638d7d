// The edited copy: the one operation of the screenshot store that works across threads.
// Its PNG is written and its new list encoded on workers; the list replaces the file only
// while nothing changed meanwhile, and is prepared again from the current list otherwise.
#include "Capture/ScreenshotStore.h"

#include "Persistence/BackgroundWork.h"
#include "Persistence/SettingsStore.h"

#include <QFile>

namespace corvalo {

struct ScreenshotStore::EditedCopy {
    SharedPromise<EditedCopyResult> promise;
    ScreenshotEntry record; // the same record, with the same date, at every attempt
    QByteArray pngData;
    ImageFolder folder;
    std::function<bool()> isCurrent;
};

namespace {

FileError noHistoryFile() {
    return FileError{FileError::Kind::NoSuchFile, ENOENT, QStringLiteral("no screenshot history file")};
}

FileError outOfSpace() {
    return FileError{FileError::Kind::WriteOutOfSpace, ENOSPC,
                     QStringLiteral("the edited image does not fit the history storage budget")};
}

QFuture<ScreenshotStore::EditedCopyResult> failedAtOnce(FileError error) {
    return QtFuture::makeReadyFuture(
        ScreenshotStore::EditedCopyResult(EditedCopyFailure{false, std::move(error)}));
}

} // namespace

QFuture<ScreenshotStore::EditedCopyResult>
ScreenshotStore::addEditedCopy(const QByteArray& pngData, qint64 pixelWidth, qint64 pixelHeight,
                               double pixelsPerPoint, std::function<bool()> isCurrent) {
    if (!m_assets || !m_metadataFile) {
        return failedAtOnce(noHistoryFile());
    }
    if (m_settingsStore.settings().appliedStorageBudgetBytes() < pngData.size()) {
        return failedAtOnce(outOfSpace()); // nothing written yet
    }
    ScreenshotEntry record = newRecord(pngData, pixelWidth, pixelHeight);
    record.pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0;
    const auto copy = std::make_shared<EditedCopy>(
        EditedCopy{{}, std::move(record), pngData, *m_assets, std::move(isCurrent)});
    if (!copy->isCurrent()) {
        failEditedCopy(copy, EditedCopyFailure::cancellation());
        return copy->promise.future();
    }
    runInBackground(
        this,
        [folder = copy->folder, name = copy->record.imageFilename, bytes = copy->pngData] {
            return folder.write(name, bytes);
        },
        [this, copy](const Expected<void, FileError>& written) {
            if (!written) {
                failEditedCopy(copy, EditedCopyFailure{false, written.error()});
                return;
            }
            attemptEditedCopy(copy);
        });
    return copy->promise.future();
}

void ScreenshotStore::attemptEditedCopy(const std::shared_ptr<EditedCopy>& copy) {
    if (m_opening) {
        // The new list is made from the whole history.
        connect(
            this, &ScreenshotStore::opened, this, [this, copy] { attemptEditedCopy(copy); },
            Qt::SingleShotConnection);
        return;
    }
    if (!m_metadataFile) {
        failEditedCopy(copy, EditedCopyFailure{false, noHistoryFile()}); // it turned out not to be written
        return;
    }
    const QUuid baseline = m_persistenceGeneration;
    if (!copy->isCurrent()) {
        failEditedCopy(copy, EditedCopyFailure::cancellation());
        return;
    }
    const AppSettings settings = m_settingsStore.settings();
    if (settings.appliedStorageBudgetBytes() < copy->pngData.size()) {
        failEditedCopy(copy, EditedCopyFailure{false, outOfSpace()});
        return;
    }
    QList<ScreenshotEntry> candidates = m_entries;
    candidates.prepend(copy->record);
    PruneResult<ScreenshotEntry> decision =
        pruneDecision(candidates, settings, QDateTime::currentDateTimeUtc());
    const bool kept = std::any_of(decision.kept.cbegin(), decision.kept.cend(),
                                  [&](const ScreenshotEntry& entry) { return entry.id == copy->record.id; });
    if (!kept) {
        failEditedCopy(copy, EditedCopyFailure{false, outOfSpace()});
        return;
    }
    // The worker gets its own copy of the list before `decision` moves into the continuation.
    auto prepareList = [prepare = m_prepareEditedSave, path = m_metadataFile->path(), list = decision.kept] {
        return prepare(path, list);
    };
    runInBackground(this, std::move(prepareList),
                    [this, copy, baseline, settings,
                     decision = std::move(decision)](const Expected<QString, FileError>& pending) {
                        if (!pending) {
                            failEditedCopy(copy, EditedCopyFailure{false, pending.error()});
                            return;
                        }
                        if (!copy->isCurrent()) {
                            failEditedCopy(copy, EditedCopyFailure::cancellation(), *pending);
                            return;
                        }
                        if (m_persistenceGeneration != baseline ||
                            !(m_settingsStore.settings() == settings)) {
                            // The list or the settings changed while it was prepared: throw the file
                            // away and prepare again from what is current now.
                            runInBackground(
                                this, [path = *pending] { QFile::remove(path); },
                                [this, copy] { attemptEditedCopy(copy); });
                            return;
                        }
                        if (auto committed = m_metadataFile->commitPreparedSave(*pending); !committed) {
                            failEditedCopy(copy, EditedCopyFailure{false, committed.error()}, *pending);
                            return;
                        }
                        setEntries(decision.kept);
                        runInBackground(
                            this,
                            [folder = copy->folder, removed = removableImages(decision.removed)] {
                                for (const QString& name : removed) {
                                    folder.remove(name);
                                }
                            },
                            [copy] { copy->promise.finish(copy->record); });
                    });
}

void ScreenshotStore::failEditedCopy(const std::shared_ptr<EditedCopy>& copy,
                                     const EditedCopyFailure& failure,
                                     const std::optional<QString>& pendingPath) {
    // The files this copy wrote go before the caller hears of the failure.
    runInBackground(
        this,
        [pendingPath, folder = copy->folder, name = copy->record.imageFilename] {
            if (pendingPath) {
                QFile::remove(*pendingPath);
            }
            folder.remove(name);
        },
        [copy, failure] { copy->promise.finish(failure); });
}

} // namespace corvalo
