#include "LibraryFixtures.h"

#include "Clipboard/ClipboardContent.h"

namespace corvalo::fixtures {

QDateTime minute(int minutes) {
    return QDateTime(QDate(2025, 5, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

ClipboardEntry textEntry(const QString& text, int createdMinute) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::text;
    entry.contentHash = ClipboardContent::hash(text.toUtf8());
    entry.createdAt = minute(createdMinute);
    entry.text = text;
    entry.storageBytes = text.toUtf8().size();
    return entry;
}

ClipboardEntry imageEntry(int createdMinute, const std::optional<QString>& recognizedText) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::image;
    entry.contentHash = ClipboardContent::hash(entry.id.toByteArray());
    entry.createdAt = minute(createdMinute);
    entry.imageFilename = entry.contentHash + QStringLiteral(".png");
    entry.recognizedText = recognizedText;
    entry.storageBytes = 1000;
    return entry;
}

ClipboardEntry filesEntry(const QStringList& paths, int createdMinute) {
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::files;
    entry.contentHash = ClipboardContent::hash(paths.join(u'\n').toUtf8());
    entry.createdAt = minute(createdMinute);
    for (const QString& path : paths) {
        entry.fileURLs.append(QUrl::fromLocalFile(path));
    }
    return entry;
}

ScreenshotEntry screenshot(int createdMinute, const std::optional<QString>& recognizedText) {
    ScreenshotEntry shot;
    shot.id = QUuid::createUuid();
    shot.createdAt = minute(createdMinute);
    shot.imageFilename = ScreenshotEntry::imageFilenameFor(shot.id);
    shot.pixelWidth = 640;
    shot.pixelHeight = 480;
    shot.storageBytes = 2000;
    shot.recognizedText = recognizedText;
    return shot;
}

SnippetEntry snippet(const QString& name, const QString& text, int updatedMinute,
                     std::optional<int> lastUsedMinute) {
    SnippetEntry entry;
    entry.id = QUuid::createUuid();
    entry.name = name;
    entry.text = text;
    entry.createdAt = minute(updatedMinute);
    entry.updatedAt = minute(updatedMinute);
    if (lastUsedMinute) {
        entry.lastUsedAt = minute(*lastUsedMinute);
    }
    return entry;
}

ClipboardSemanticMetadata semanticMetadata(const QList<std::pair<SemanticCategoryID, QString>>& values) {
    ClipboardSemanticMetadata metadata;
    metadata.schemaVersion = 1;
    metadata.catalogVersion = QStringLiteral("1");
    metadata.analyzerIdentifier = QStringLiteral("test");
    metadata.analyzedAt = minute(0);
    int number = 0;
    for (const auto& [category, value] : values) {
        if (!metadata.canonicalCategoryIDs.contains(category)) {
            metadata.canonicalCategoryIDs.append(category);
        }
        metadata.extractedEntities.append({QStringLiteral("e%1").arg(++number), category, value, value, 0.9});
    }
    return metadata;
}

QList<QUuid> idsOf(const QList<LibraryItem>& items) {
    QList<QUuid> ids;
    for (const LibraryItem& item : items) {
        ids.append(item.id());
    }
    return ids;
}

} // namespace corvalo::fixtures
