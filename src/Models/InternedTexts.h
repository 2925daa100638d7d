#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvalo {

// Short texts that many records repeat, such as the names of the applications copied
// from: a text seen before comes back sharing the characters of the first one, so a
// history of thousands of records holds each such name once. Safe on any thread.
class InternedTexts {
public:
    InternedTexts() = delete;

    // Longer texts, and texts beyond the first `capacity` different ones (a hand-edited
    // history may name a new application in every record), come back as they are.
    static constexpr qsizetype maximumLength = 256;
    static constexpr qsizetype capacity = 4096;

    static QString shared(const QString& text);
    // The same for the ASCII form of a text the pool already holds as a text; any other
    // bytes come back as they are, so that nothing a user wrote outlives its record here.
    static QByteArray sharedASCIIForm(const QByteArray& ascii);
    static std::optional<QString> shared(const std::optional<QString>& text) {
        return text ? std::optional<QString>(shared(*text)) : std::nullopt;
    }
};

} // namespace corvalo
