#pragma once

#include "Models/Decoded.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corvalo {

// A text the user chose to keep and paste again. Never pruned, no image, no source.
struct SnippetEntry {
    QUuid id;
    QString name; // never empty when made by the store
    QString text;
    std::optional<QStringList> tags;
    std::optional<QString> note;
    QDateTime createdAt;
    QDateTime updatedAt; // last change of name, text, tags or note
    std::optional<QDateTime> lastUsedAt;

    friend bool operator==(const SnippetEntry&, const SnippetEntry&) = default;

    // Name, text, every tag, then the note.
    QStringList searchFields() const;

    // Tags and note pass their normalisers on reading, and a value of the wrong type reads
    // as absent. Files of earlier versions may carry one "keyword" instead of tags: it
    // becomes the tags when "tags" is missing or unreadable, and is never written.
    QJsonObject toJson() const;
    static Decoded<SnippetEntry> fromJson(const QJsonValue& value);
};

size_t qHash(const SnippetEntry& snippet, size_t seed = 0);

} // namespace corvalo
