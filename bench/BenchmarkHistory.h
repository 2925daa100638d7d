#pragma once

// The clipboard history the benchmarks measure against: what a long-used program holds.
#include "Clipboard/ClipboardContent.h"
#include "Models/ClipboardEntry.h"
#include "Persistence/SettingsStore.h"

#include <QDateTime>

namespace corvalo::bench {

// One text copy: a sentence with a link and an address; every fiftieth item is named
// and tagged.
inline ClipboardEntry storedTextCopy(qsizetype index, const QDateTime& createdAt) {
    const QString text =
        QStringLiteral("Copied line %1: the quarterly numbers are at https://intranet.example.com/reports/%1 "
                       "and the follow-up goes to team-%2@example.com before the review on Thursday.")
            .arg(index)
            .arg(index % 17);
    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.kind = ClipboardEntryKind::text;
    entry.contentHash = ClipboardContent::hash(text.toUtf8());
    entry.createdAt = createdAt;
    entry.sourceApplicationName = QStringLiteral("Text Editor");
    entry.sourceBundleIdentifier = QStringLiteral("org.example.editor");
    entry.text = text;
    entry.storageBytes = text.toUtf8().size();
    if (index % 50 == 0) {
        entry.name = QStringLiteral("Report %1").arg(index);
        entry.tags = QStringList{QStringLiteral("reports")};
    }
    return entry;
}

// Limits that keep a history of `count` items for a year.
inline void keepHistoryOf(SettingsStore& settings, qsizetype count) {
    AppSettings limits = settings.settings();
    limits.clipboardLimit = count;
    limits.clipboardRetentionDays = 365;
    settings.setSettings(limits);
}

} // namespace corvalo::bench
