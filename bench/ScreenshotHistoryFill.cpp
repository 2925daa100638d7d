// corvalo_screenshot_history_fill COUNT: gives the user of this environment
// (XDG_DATA_HOME, XDG_CONFIG_HOME) a screenshot history of COUNT screenshots taken over the
// past days, each with its PNG, every twentieth with recognised text, and settings that
// keep them all. Used by scripts/bench-first-answer.sh to start the real program over a
// long screenshot history.
#include "Models/ScreenshotEntry.h"
#include "Persistence/AppPaths.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

using namespace corvalo;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const qint64 count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: corvalo_screenshot_history_fill COUNT\n");
        return 2;
    }
    SettingsStore settingsStore;
    AppSettings settings = settingsStore.settings();
    settings.screenshotLimit = count;
    settings.screenshotRetentionDays = 90;
    settingsStore.setSettings(settings);

    const auto root = AppPaths::root();
    const QString folder = root ? QDir(*root).filePath(QStringLiteral("Screenshots")) : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "corvalo_screenshot_history_fill: no screenshot folder\n");
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ScreenshotEntry> entries;
    entries.reserve(count);
    for (qint64 index = 0; index < count; ++index) {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(quint32(0x203040 + index * 7919)));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ScreenshotEntry entry;
        entry.id = QUuid::createUuid();
        entry.createdAt = now.addSecs(-60 * index); // newest first, a minute apart
        entry.imageFilename = ScreenshotEntry::imageFilenameFor(entry.id);
        entry.pixelWidth = image.width();
        entry.pixelHeight = image.height();
        entry.storageBytes = png.size();
        if (index % 20 == 0) {
            entry.recognizedText = QStringLiteral("Quarterly report, page %1").arg(index);
        }
        QFile file(QDir(folder).filePath(entry.imageFilename));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            std::fprintf(stderr, "corvalo_screenshot_history_fill: a PNG could not be written\n");
            return 1;
        }
        entries.append(entry);
    }
    if (!RecordListFile<ScreenshotEntry>(QDir(*root).filePath(QStringLiteral("screenshots.json")))
             .save(entries)) {
        std::fprintf(stderr, "corvalo_screenshot_history_fill: screenshots.json could not be written\n");
        return 1;
    }
    return 0;
}
