#include "Models/SnippetEntry.h"

#include "Models/ItemRules.h"
#include "Models/JSONCoding.h"

namespace corvalo {

namespace {

namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString text = QStringLiteral("text");
const QString tags = QStringLiteral("tags");
const QString note = QStringLiteral("note");
const QString createdAt = QStringLiteral("createdAt");
const QString updatedAt = QStringLiteral("updatedAt");
const QString lastUsedAt = QStringLiteral("lastUsedAt");
const QString keyword = QStringLiteral("keyword");
} // namespace key

// A field whose unreadable value counts as absent.
template <typename Decoder> auto lenient(const QJsonObject& object, const QString& name, Decoder decode) {
    auto decoded = json::optional(object, name, decode);
    return decoded ? *std::move(decoded) : std::nullopt;
}

} // namespace

QStringList SnippetEntry::searchFields() const {
    QStringList fields{name, text};
    if (tags) {
        fields.append(*tags);
    }
    if (note) {
        fields.append(*note);
    }
    return fields;
}

QJsonObject SnippetEntry::toJson() const {
    QJsonObject object{{key::id, json::encodeUUID(id)},
                       {key::name, name},
                       {key::text, text},
                       {key::createdAt, json::encodeDate(createdAt)},
                       {key::updatedAt, json::encodeDate(updatedAt)}};
    if (tags) {
        object.insert(key::tags, json::toArray(*tags));
    }
    if (note) {
        object.insert(key::note, *note);
    }
    if (lastUsedAt) {
        object.insert(key::lastUsedAt, json::encodeDate(*lastUsedAt));
    }
    return object;
}

Decoded<SnippetEntry> SnippetEntry::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a snippet object"));
    }
    const QJsonObject object = value.toObject();
    SnippetEntry snippet;
    auto id = json::required(object, key::id, json::decodeUUID);
    if (!id) {
        return id.error();
    }
    snippet.id = *id;
    for (auto [name, field] : {std::pair{&key::name, &snippet.name}, std::pair{&key::text, &snippet.text}}) {
        auto decoded = json::required(object, *name, json::decodeString);
        if (!decoded) {
            return decoded.error();
        }
        *field = *std::move(decoded);
    }
    for (auto [name, field] :
         {std::pair{&key::createdAt, &snippet.createdAt}, std::pair{&key::updatedAt, &snippet.updatedAt}}) {
        auto decoded = json::required(object, *name, json::decodeDate);
        if (!decoded) {
            return decoded.error();
        }
        *field = *decoded;
    }
    auto lastUsedAt = json::optional(object, key::lastUsedAt, json::decodeDate);
    if (!lastUsedAt) {
        return lastUsedAt.error();
    }
    snippet.lastUsedAt = *lastUsedAt;

    if (const auto tags = lenient(object, key::tags, json::decodeStringArray)) {
        snippet.tags = ItemTags::normalized(*tags);
    } else if (const auto keyword = lenient(object, key::keyword, json::decodeString)) {
        snippet.tags = ItemTags::normalized({*keyword});
    }
    if (const auto note = lenient(object, key::note, json::decodeString)) {
        snippet.note = ItemNote::normalized(*note);
    }
    return snippet;
}

size_t qHash(const SnippetEntry& snippet, size_t seed) {
    return qHashMulti(seed, snippet.id, snippet.name, snippet.text, snippet.tags.has_value(),
                      snippet.tags.value_or(QStringList()), snippet.note.has_value(),
                      snippet.note.value_or(QString()), snippet.createdAt, snippet.updatedAt,
                      snippet.lastUsedAt.has_value(), snippet.lastUsedAt.value_or(QDateTime()));
}

} // namespace corvalo
