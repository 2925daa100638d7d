#include "Persistence/SnippetStore.h"

#include "Models/ItemRules.h"
#include "Models/RecordLookup.h"
#include "Persistence/AppPaths.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace corvalo {

namespace {

const QString snippetsFileName = QStringLiteral("snippets.json");
const QString fallbackName = QStringLiteral("Snippet");
constexpr int maximumNameCharacters = 48;

// The first non-empty line; a CR LF pair is one character and never a split point.
std::optional<QString> firstLine(const QString& text) {
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        const bool end = index == text.size();
        const bool lineFeed = !end && text.at(index) == u'\n' && (index == 0 || text.at(index - 1) != u'\r');
        if (end || lineFeed) {
            if (index > start) {
                return text.mid(start, index - start);
            }
            start = index + 1;
        }
    }
    return std::nullopt;
}

// The first `count` user-perceived characters.
QString leadingCharacters(const QString& text, int count) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int taken = 0; taken < count; ++taken) {
        position = boundaries.toNextBoundary();
        if (position < 0) {
            return text;
        }
    }
    return text.left(position);
}

std::optional<QStringList> normalizedTags(const std::optional<QStringList>& tags) {
    return tags ? ItemTags::normalized(*tags) : std::nullopt;
}

} // namespace

SnippetStore::SnippetStore(QObject* parent) : QObject(parent) {
    const auto root = AppPaths::root();
    if (!root) {
        return;
    }
    RecordListFile<SnippetEntry> file(QDir(*root).filePath(snippetsFileName));
    if (!file.exists()) {
        m_metadataFile = file; // the first change creates it
        return;
    }
    // When what could not be used cannot be kept either, the file is left as it is for
    // the whole run.
    auto read = file.readKeepingUnusable();
    if (!read.mayRewrite) {
        // The snippets read are shown; the file stays as it is.
        m_entries = std::move(read.records);
        m_notSavedBecause = read.notSavedBecause;
        return;
    }
    m_entries = std::move(read.records);
    m_metadataFile = file;
    m_keptUnreadableAt = read.keptAt;
    m_droppedDuplicateRecords = read.droppedDuplicates > 0;
    if (read.keptAt) {
        persist(); // what was kept is not kept again at the next start
    }
}

QString SnippetStore::resolvedName(const std::optional<QString>& name, const QString& text) {
    if (name) {
        if (auto normalized = ItemName::normalized(*name)) {
            return *normalized;
        }
    }
    const auto line = firstLine(text);
    const QString candidate = line ? leadingCharacters(*line, maximumNameCharacters) : fallbackName;
    return ItemName::normalized(candidate).value_or(fallbackName);
}

SnippetEntry SnippetStore::add(const std::optional<QString>& name, const QString& text,
                               const std::optional<QStringList>& tags) {
    SnippetEntry snippet;
    snippet.id = QUuid::createUuid();
    snippet.name = resolvedName(name, text);
    snippet.text = text;
    snippet.tags = normalizedTags(tags);
    snippet.createdAt = QDateTime::currentDateTimeUtc();
    snippet.updatedAt = snippet.createdAt;
    m_entries.prepend(snippet);
    Q_EMIT entriesChanged(m_entries);
    persist();
    return snippet;
}

void SnippetStore::update(const SnippetEntry& snippet, const QString& name, const QString& text,
                          const std::optional<QStringList>& tags) {
    const qsizetype index = indexOf(snippet.id);
    if (index < 0) {
        return;
    }
    SnippetEntry& stored = m_entries[index];
    if (name != stored.name) {
        stored.name = resolvedName(name, text);
    }
    stored.text = text;
    stored.tags = normalizedTags(tags);
    stored.updatedAt = QDateTime::currentDateTimeUtc();
    Q_EMIT entriesChanged(m_entries);
    persist();
}

bool SnippetStore::setMetadata(const std::optional<QString>& name, const std::optional<QString>& note,
                               const std::optional<QStringList>& tags, const QUuid& snippetID) {
    const qsizetype index = indexOf(snippetID);
    if (!m_metadataFile || index < 0) {
        return false;
    }
    if (note && note->size() > ItemNote::maximumUTF16Length) {
        return false;
    }
    const SnippetEntry& stored = m_entries.at(index);
    SnippetEntry updated = stored;
    // An absent or emptied name falls back to the text's first line.
    updated.name = name && *name == stored.name ? stored.name : resolvedName(name, stored.text);
    updated.note = note ? ItemNote::normalized(*note) : std::nullopt;
    updated.tags = normalizedTags(tags);
    if (updated.name == stored.name && updated.note == stored.note && updated.tags == stored.tags) {
        return true;
    }
    updated.updatedAt = QDateTime::currentDateTimeUtc();
    QList<SnippetEntry> changed = m_entries;
    changed[index] = std::move(updated);
    if (!m_metadataFile->save(changed)) {
        return false;
    }
    setEntries(std::move(changed));
    return true;
}

bool SnippetStore::setNote(const std::optional<QString>& note, const std::optional<QStringList>& tags,
                           const QUuid& snippetID) {
    const qsizetype index = indexOf(snippetID);
    if (index < 0) {
        return false;
    }
    return setMetadata(m_entries.at(index).name, note, tags, snippetID);
}

void SnippetStore::markUsed(const SnippetEntry& snippet) {
    const qsizetype index = indexOf(snippet.id);
    if (index < 0) {
        return;
    }
    m_entries[index].lastUsedAt = QDateTime::currentDateTimeUtc();
    Q_EMIT entriesChanged(m_entries);
    persist();
}

void SnippetStore::deleteEntry(const SnippetEntry& snippet) {
    m_entries.removeIf([&](const SnippetEntry& stored) { return stored.id == snippet.id; });
    Q_EMIT entriesChanged(m_entries);
    persist();
}

qsizetype SnippetStore::indexOf(const QUuid& snippetID) const {
    return indexOfID(m_entries, snippetID);
}

void SnippetStore::setEntries(QList<SnippetEntry> entries) {
    m_entries = std::move(entries);
    Q_EMIT entriesChanged(m_entries);
}

void SnippetStore::persist() const {
    if (m_metadataFile) {
        m_metadataFile->save(m_entries); // a failed save is ignored; the next change tries again
    }
}

} // namespace corvalo
