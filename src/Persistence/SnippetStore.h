#pragma once

#include "Models/SnippetEntry.h"
#include "Persistence/RecordListFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corvalo {

// The user's snippets, newest first, kept in "snippets.json"; every change is saved at
// once. A file that exists but cannot be read or decoded is never written in that run:
// the snippets of that run live in memory only. Main thread only.
class SnippetStore : public QObject {
    Q_OBJECT

public:
    explicit SnippetStore(QObject* parent = nullptr);

    const QList<SnippetEntry>& entries() const { return m_entries; }
    // Whether changes reach "snippets.json" in this run.
    bool hasFile() const { return m_metadataFile.has_value(); }
    // Where what "snippets.json" held and could not be used was kept, when there was any.
    const std::optional<QString>& keptUnreadableAt() const { return m_keptUnreadableAt; }
    // Whether the file held a record twice: only the first was kept.
    bool droppedDuplicateRecords() const { return m_droppedDuplicateRecords; }
    // When "snippets.json" may not be written in this run, which file and why.
    const std::optional<QString>& notSavedBecause() const { return m_notSavedBecause; }

    // Without a usable name the snippet is named after its text's first line.
    SnippetEntry add(const std::optional<QString>& name, const QString& text,
                     const std::optional<QStringList>& tags);
    // A name equal to the stored one is kept exactly as stored.
    void update(const SnippetEntry& snippet, const QString& name, const QString& text,
                const std::optional<QStringList>& tags);
    // Saved before they are published: false, and nothing changed, when there is no file,
    // no such snippet, a note over the limit or a failed save.
    bool setMetadata(const std::optional<QString>& name, const std::optional<QString>& note,
                     const std::optional<QStringList>& tags, const QUuid& snippetID);
    bool setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                 const QUuid& snippetID);
    void markUsed(const SnippetEntry& snippet);
    void deleteEntry(const SnippetEntry& snippet);

Q_SIGNALS:
    void entriesChanged(const QList<corvalo::SnippetEntry>& entries);

private:
    // The normalised name, else the first non-empty line of the text (48 characters at
    // most), else "Snippet".
    static QString resolvedName(const std::optional<QString>& name, const QString& text);
    qsizetype indexOf(const QUuid& snippetID) const;
    void setEntries(QList<SnippetEntry> entries);
    void persist() const;

    QList<SnippetEntry> m_entries;
    std::optional<RecordListFile<SnippetEntry>> m_metadataFile;
    std::optional<QString> m_keptUnreadableAt;
    bool m_droppedDuplicateRecords = false;
    std::optional<QString> m_notSavedBecause;
};

} // namespace corvalo
