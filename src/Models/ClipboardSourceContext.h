#pragma once

#include "Models/Decoded.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace corvalo {

// The title and web address of the window a text was copied from. The values come
// from arbitrary applications (and back from a file a user may edit), so they are
// only ever built through the normalisers, and a context always holds at least one.
class ClipboardSourceContext {
public:
    static constexpr qsizetype maximumTitleUTF8Bytes = 1024;
    static constexpr qsizetype maximumURLUTF8Bytes = 2048;

    // Trimmed, then cut to whole user-perceived characters within 1024 UTF-8 bytes;
    // empty is absent.
    static std::optional<QString> normalizedTitle(const std::optional<QString>& title);
    // Only http and https addresses with a host and without user information, the scheme
    // lower-cased, query and fragment removed, at most 2048 UTF-8 bytes before and after.
    static std::optional<QString> normalizedURL(const std::optional<QString>& url);
    // Both normalisers; absent when neither leaves a value.
    static std::optional<ClipboardSourceContext> normalized(const std::optional<QString>& title,
                                                            const std::optional<QString>& url);

    const std::optional<QString>& title() const { return m_title; }
    const std::optional<QString>& url() const { return m_url; }

    // The size of the context's compact JSON form, counted toward the item's size.
    std::optional<qint64> encodedByteCount() const;

    // Absent fields are omitted. Decoding normalises both fields again and refuses an
    // object that has neither afterwards.
    QJsonObject toJson() const;
    static Decoded<ClipboardSourceContext> fromJson(const QJsonValue& value);

    friend bool operator==(const ClipboardSourceContext&, const ClipboardSourceContext&) = default;

private:
    ClipboardSourceContext(std::optional<QString> title, std::optional<QString> url)
        : m_title(std::move(title)), m_url(std::move(url)) {}

    std::optional<QString> m_title;
    std::optional<QString> m_url;
};

inline size_t qHash(const ClipboardSourceContext& context, size_t seed = 0) {
    return qHashMulti(seed, context.title().has_value(), context.title().value_or(QString()),
                      context.url().has_value(), context.url().value_or(QString()));
}

} // namespace corvalo
