#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/ClipboardSemanticModelClient.h"
#include "Models/ClipboardSemanticMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace corvalo {

// Turns the text of a newly recorded entry into its semantic tags: only a small text that
// the sensitive-text screen passes is shown to the model, and its answer is accepted
// whole when every entity is sound, or not at all.
class ClipboardSemanticAnalyzer {
public:
    static constexpr qsizetype maximumTextUTF8Bytes = 12288;
    static inline const QString analyzerIdentifier =
        QStringLiteral("foundation-models.general.semantic-extraction.v1");

    explicit ClipboardSemanticAnalyzer(ClipboardSemanticAnalysisClient& client) : m_client(client) {}

    // Blocks the calling work thread; nothing on every failure.
    std::optional<ClipboardSemanticMetadata> analyze(const QString& text, const QDateTime& analyzedAt,
                                                     const CancellationToken& token = {}) const;

    static std::optional<ClipboardSemanticMetadata> metadata(const ClipboardSemanticModelOutput& output,
                                                             const QString& sourceText,
                                                             const QDateTime& analyzedAt);
    static QByteArray identityData(const QString& categoryID, const QString& value,
                                   const QString& sourceExcerpt);
    static QString entityIdentifier(const QByteArray& identity);

private:
    ClipboardSemanticAnalysisClient& m_client;
};

} // namespace corvalo
