// Opening the screenshot history: read, decoded and pruned at once or on a worker, then
// installed on the main thread after the screenshots taken meanwhile.
#include "Capture/ScreenshotStore.h"

#include "Persistence/HistoryFiles.h"
#include "Persistence/SettingsStore.h"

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
        finishOpening(readHistory(*m_metadataFile, *m_assets, settings, QDateTime::currentDateTimeUtc()),
                      settings);
        return;
    }
    m_opening = true;
    m_reading.start(
        this,
        [file = *m_metadataFile, images = *m_assets, settings] {
            return readHistory(file, images, settings, QDateTime::currentDateTimeUtc());
        },
        [this, settings](ReadHistory history) { finishOpening(std::move(history), settings); });
}

ScreenshotStore::ReadHistory ScreenshotStore::readHistory(const RecordListFile<ScreenshotEntry>& file,
                                                          const ImageFolder& images,
                                                          const AppSettings& settings, const QDateTime& now) {
    ReadHistory history;
    QList<ScreenshotEntry> records;
    // The opening prune creates a file that is not there yet; what an earlier start kept
    // aside still names PNGs.
    bool mustSave = true;
    if (!file.exists()) {
        history.imagesKeptAside = HistoryRecordRules::keptAsideFor(file.path());
    } else {
        // What could not be used is kept before the opening prune writes the file without
        // it; when even that fails, the file is left as it is for the whole run. A
        // screenshot counts the bytes of its PNG, whatever size the file says.
        auto opened = HistoryRecordRules::open<ScreenshotEntry>(file, images, measuredContent);
        auto& read = opened.read;
        history.mayRewrite = read.mayRewrite;
        if (!read.mayRewrite) {
            history.notSavedBecause = read.notSavedBecause;
        }
        history.imagesKeptAside = std::move(opened.keptAside);
        history.keptAt = read.keptAt;
        history.droppedDuplicates = read.droppedDuplicates > 0;
        records = std::move(read.records);
        mustSave = opened.sizesChanged || read.keptAt.has_value();
    }
    bool changed = false;
    PruneResult<ScreenshotEntry> decision = prunedList(std::move(records), settings, now, changed);
    history.records = std::move(decision.kept);
    history.removed = std::move(decision.removed);
    if (history.mayRewrite && (mustSave || changed)) {
        history.saved = file.save(history.records);
    }
    return history;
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
    // The screenshots taken while the file was read are the newest.
    QList<ScreenshotEntry> entries = std::exchange(m_entries, {});
    const bool changedMeanwhile = !entries.isEmpty() || !m_deletedWhileOpening.isEmpty();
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
