#pragma once

#include "Intelligence/ArabicAIBridgeError.h"
#include "Models/Expected.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvalo {

// A text whose fragile spans (code, web and e-mail addresses, numbers, Markdown line
// markers, table pipes) were replaced by opaque tokens before it crosses a translator or
// the model, with what is needed to check the tokens came back and to put the spans back.
struct ProtectedText {
    struct Replacement {
        QString token;
        QString span;
        friend bool operator==(const Replacement&, const Replacement&) = default;
    };

    QString text;
    QList<Replacement> replacements; // in the order of the spans, which is the token order

    QStringList tokens() const;

    // Every token must occur exactly once in the candidate; anything else means the
    // translator or the model lost, repeated or altered protected content.
    Expected<void, ArabicAIBridgeError> validateTokens(const QString& candidate) const;
    // Each token replaced by its span (callers validate first).
    QString restoreTokens(const QString& candidate) const;
    // For a protected instruction: spans without Arabic go back as they were, Arabic
    // numbers go back written in ASCII, and any other Arabic span stops the run.
    Expected<QString, ArabicAIBridgeError> restoreInstructionTokens(const QString& candidate) const;

    // The span written with ASCII digits and separators, or none when it is not purely a
    // number.
    static std::optional<QString> asciiNumber(const QString& span);
};

class ProtectedTextCodec {
public:
    enum class Scope { source, instruction, documentMarkers };

    ProtectedTextCodec() = delete;

    static constexpr const char* tokenBase = "CRVLZXQ";
    static constexpr const char* tokenSuffix = "QXZLVRC";

    static ProtectedText protect(const QString& text, Scope scope);

    // Accepted, non-overlapping ranges (start, length) sorted by start; earlier patterns win.
    static QList<std::pair<qsizetype, qsizetype>> protectedRanges(const QString& text,
                                                                  const QStringList& patterns);
    // Base, scope letter and "P", extended by "X" until the text does not contain it.
    static QString collisionFreePrefix(const QString& text, Scope scope);
    static QStringList patterns(Scope scope);
};

} // namespace corvalo
