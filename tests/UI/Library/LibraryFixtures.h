#pragma once

// Records for the library tests, dated in minutes after a fixed moment so that orders
// are easy to read off.

#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"
#include "Models/SnippetEntry.h"
#include "UI/Library/LibraryItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace corvalo::fixtures {

QDateTime minute(int minutes);

ClipboardEntry textEntry(const QString& text, int createdMinute);
ClipboardEntry imageEntry(int createdMinute, const std::optional<QString>& recognizedText = std::nullopt);
ClipboardEntry filesEntry(const QStringList& paths, int createdMinute);
ScreenshotEntry screenshot(int createdMinute, const std::optional<QString>& recognizedText = std::nullopt);
SnippetEntry snippet(const QString& name, const QString& text, int updatedMinute,
                     std::optional<int> lastUsedMinute = std::nullopt);

// Semantic metadata of the current version holding one entity per (category, value).
ClipboardSemanticMetadata semanticMetadata(const QList<std::pair<SemanticCategoryID, QString>>& values);

QList<QUuid> idsOf(const QList<LibraryItem>& items);

} // namespace corvalo::fixtures
