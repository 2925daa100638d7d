// Opening the screenshot history: read, decoded and pruned at once or on a worker, then
// installed on the main thread after the screenshots taken meanwhile.
#include "Capture/ScreenshotStore.h"

#include "Persistence/HistoryFiles.h"
#include "Persistence/SettingsStore.h"

#include <algorithm>

namespace corvalo {

namespace {

const QString historyFileName = QStringLiteral("screenshots.json");

} // namespace

ScreenshotStore::ScreenshotStore(const SettingsStore& settingsStore, HistoryOpening opening,
                                 PrepareEditedSave prepareEditedSave, QObject* parent)
    : QObject(parent), m_settingsStore(settingsStore), m_prepareEditedSave(std::move(prepareEditedSave)),
      m_persistenceGeneration(QUuid::createUuid()) {
    auto files = HistoryFiles<ScreenshotEntry>::open(historyFileName, AppPaths::screenshotsFolder);
    if (!files) {
        return;
    }
    m_metadataFile = files->list;
    m_assets = files->images;
    const AppSettings settings = m_settingsStore.settings();
    if (opening == HistoryOpening::now) {
        finishOpening(settleHistory(*m_metadataFile, *m_assets, readRecords(*m_metadataFile, *m_assets),
                                    settings, QDateTime::currentDateTimeUtc()),
                      settings);
        return;
    }
    m_opening = true;
    m_reading.start(
        this, [file = *m_metadataFile, images = *m_assets] { return readRecords(file, images); },
        [this, settings](ReadHistory read) { listReadRecords(std::move(read), settings); });
}

ScreenshotStore::ReadHistory ScreenshotStore::readRecords(const RecordListFile<ScreenshotEntry>& file,
                                                          const ImageFolder& images) {
    ReadHistory history;
    // The opening prune creates a file that is not there yet; what an earlier start kept
    // aside still names PNGs.
    if (!file.exists()) {
        history.imagesKeptAside = HistoryRecordRules::keptAsideFor(file.path());
        return history;
    }
    // What could not be used is kept before the opening prune writes the file without it;
    // when even that fails, the file is left as it is for the whole run. The sizes the file
    // gives stand until the PNGs are measured (settleHistory).
    auto opened = HistoryRecordRules::open<ScreenshotEntry>(
        file, images, HistoryRecordRules::trustingStoredSizes<ScreenshotEntry>(measuredContent));
    auto& read = opened.read;
    history.mayRewrite = read.mayRewrite;
    if (!read.mayRewrite) {
        history.notSavedBecause = read.notSavedBecause;
    }
    history.imagesKeptAside = std::move(opened.keptAside);
    history.keptAt = read.keptAt;
    history.droppedDuplicates = read.droppedDuplicates > 0;
    history.records = std::move(read.records);
    history.mustSave = read.keptAt.has_value();
    return history;
}

ScreenshotStore::ReadHistory ScreenshotStore::settleHistory(const RecordListFile<ScreenshotEntry>& file,
                                                            const ImageFolder& images, ReadHistory history,
                                                            const AppSettings& settings,
                                                            const QDateTime& now) {
    // A screenshot counts the bytes of its PNG, whatever size the file says.
    const bool sizesChanged =
        HistoryRecordRules::settleTrustedSizes<ScreenshotEntry>(history.records, images, measuredContent);
    bool changed = false;
    PruneResult<ScreenshotEntry> decision = prunedList(std::move(history.records), settings, now, changed);
    history.records = std::move(decision.kept);
    history.removed = std::move(decision.removed);
    if (history.mayRewrite && (history.mustSave || sizesChanged || changed)) {
        history.saved = file.save(history.records);
    }
    return history;
}

void ScreenshotStore::listReadRecords(ReadHistory read, const AppSettings& readWith) {
    QList<ScreenshotEntry> entries = m_entries;
    for (const ScreenshotEntry& record : read.records) {
        m_shownWhileOpening.insert(record.id);
        entries.append(record);
    }
    if (!read.records.isEmpty()) {
        setEntries(std::move(entries));
    }
    m_reading.start(
        this,
        [file = *m_metadataFile, images = *m_assets, read = std::move(read), readWith]() mutable {
            return settleHistory(file, images, std::move(read), readWith, QDateTime::currentDateTimeUtc());
        },
        [this, readWith](ReadHistory history) { finishOpening(std::move(history), readWith); });
}

bool ScreenshotStore::isShownBeforeItsOpening(const QUuid& entryID) const {
    return m_opening && m_shownWhileOpening.contains(entryID);
}

std::optional<qint64> ScreenshotStore::measuredContent(const ScreenshotEntry& entry,
                                                       const ImageFolder& images) {
    return images.fileSize(entry.imageFilename);
}

void ScreenshotStore::finishOpening(ReadHistory history, const AppSettings& readWith) {
    m_opening = false;
    if (!history.mayRewrite) {
        // The records read are shown; the file, which names their images, stays as it is.
        m_metadataFile.reset();
        m_notSavedBecause = history.notSavedBecause;
    }
    if (history.imagesKeptAside) {
        m_imagesKeptAside = *std::move(history.imagesKeptAside);
    }
    m_keptUnreadableAt = history.keptAt;
    m_droppedDuplicateRecords = history.droppedDuplicates;
    // The screenshots taken while the file was read are the newest; the records shown
    // meanwhile come again, measured and pruned, less those deleted meanwhile.
    QList<ScreenshotEntry> entries = std::exchange(m_entries, {});
    entries.removeIf([&](const ScreenshotEntry& entry) { return m_shownWhileOpening.contains(entry.id); });
    m_shownWhileOpening.clear();
    const bool changedMeanwhile = !entries.isEmpty() || !m_deletedWhileOpening.isEmpty();
    history.records.removeIf([&](const ScreenshotEntry& entry) {
        return std::any_of(m_deletedWhileOpening.cbegin(), m_deletedWhileOpening.cend(),
                           [&](const ScreenshotEntry& deleted) { return deleted.id == entry.id; });
    });
    entries.append(std::move(history.records));
    setEntries(std::move(entries));
    if (history.saved) {
        noteSaveResult(*history.saved);
        if (*history.saved) {
            removeImages(history.removed);
        }
    }
    if (changedMeanwhile || !(m_settingsStore.settings() == readWith)) {
        prune(QDateTime::currentDateTimeUtc(), changedMeanwhile);
    }
    // No file ever named them.
    removeImages(std::exchange(m_deletedWhileOpening, {}));
    Q_EMIT opened();
}

} // namespace corvalo
