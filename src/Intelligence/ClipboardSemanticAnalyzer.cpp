#include "Intelligence/ClipboardSemanticAnalyzer.h"

#include "Intelligence/SensitiveTextScreen.h"
#include "Models/ClipboardEntry.h"
#include "Models/SemanticCatalog.h"
#include "Models/TextRules.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace corvalo {

namespace {

qsizetype utf8Bytes(const QString& text) {
    return text.toUtf8().size();
}

bool knownCategory(const QString& raw) {
    const qsizetype bytes = utf8Bytes(raw);
    if (bytes < 1 || bytes > 64) {
        return false;
    }
    const SemanticCategoryID id = SemanticCategoryID::fromRawValue(raw);
    return !id.isUnknown() && SemanticCatalog::category(id).has_value();
}

// Unicode order of the canonically composed forms.
int compareTexts(const QString& a, const QString& b) {
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end())) {
        return -1;
    }
    return left == right ? 0 : 1;
}

} // namespace

std::optional<ClipboardSemanticMetadata>
ClipboardSemanticAnalyzer::analyze(const QString& text, const QDateTime& analyzedAt,
                                   const CancellationToken& token) const {
    if (!m_client.isAvailable() || !text::fitsUTF8Bytes(text, maximumTextUTF8Bytes) ||
        text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Secrets never reach the model: full-width forms are screened as their ASCII ones, and
    // invisible characters or digits of other scripts hide nothing.
    if (SensitiveTextScreen::flags(text)) {
        return std::nullopt;
    }
    if (token.isCancelled()) {
        return std::nullopt;
    }
    const auto output = m_client.generateTags(text, token);
    if (!output || token.isCancelled()) {
        return std::nullopt;
    }
    return metadata(*output, text, analyzedAt);
}

QByteArray ClipboardSemanticAnalyzer::identityData(const QString& categoryID, const QString& value,
                                                   const QString& sourceExcerpt) {
    return QJsonDocument(QJsonArray{categoryID, value, sourceExcerpt}).toJson(QJsonDocument::Compact);
}

QString ClipboardSemanticAnalyzer::entityIdentifier(const QByteArray& identity) {
    return QStringLiteral("semantic-v1-") +
           QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex());
}

std::optional<ClipboardSemanticMetadata>
ClipboardSemanticAnalyzer::metadata(const ClipboardSemanticModelOutput& output, const QString& sourceText,
                                    const QDateTime& analyzedAt) {
    if (output.entities.isEmpty() || output.entities.size() > ClipboardSemanticMetadata::maximumEntityCount) {
        return std::nullopt;
    }
    QList<ClipboardSemanticEntity> entities;
    QSet<QByteArray> identities;
    for (const ClipboardSemanticModelEntity& entity : output.entities) {
        if (!knownCategory(entity.categoryID)) {
            return std::nullopt;
        }
        const qsizetype valueBytes = utf8Bytes(entity.value);
        const qsizetype excerptBytes = utf8Bytes(entity.sourceExcerpt);
        if (valueBytes < 1 || valueBytes > ClipboardSemanticMetadata::maximumValueUTF8Bytes ||
            excerptBytes < 1 || excerptBytes > ClipboardSemanticMetadata::maximumSourceExcerptUTF8Bytes) {
            return std::nullopt;
        }
        if (!sourceText.contains(entity.value, Qt::CaseSensitive) ||
            !sourceText.contains(entity.sourceExcerpt, Qt::CaseSensitive)) {
            return std::nullopt;
        }
        if (!std::isfinite(entity.confidence) || entity.confidence < 0 || entity.confidence > 1) {
            return std::nullopt;
        }
        const QByteArray identity = identityData(entity.categoryID, entity.value, entity.sourceExcerpt);
        if (identity.isEmpty() || identities.contains(identity)) {
            return std::nullopt;
        }
        identities.insert(identity);
        entities.append({entityIdentifier(identity), SemanticCategoryID::fromRawValue(entity.categoryID),
                         entity.value, entity.sourceExcerpt, entity.confidence});
    }
    std::stable_sort(entities.begin(), entities.end(), [](const auto& a, const auto& b) {
        if (const int c = compareTexts(a.categoryID.rawValue(), b.categoryID.rawValue())) {
            return c < 0;
        }
        if (const int c = compareTexts(a.sourceExcerpt, b.sourceExcerpt)) {
            return c < 0;
        }
        if (const int c = compareTexts(a.value, b.value)) {
            return c < 0;
        }
        return a.confidence < b.confidence;
    });
    QList<SemanticCategoryID> categories;
    for (const ClipboardSemanticEntity& entity : entities) {
        if (!categories.contains(entity.categoryID)) {
            categories.append(entity.categoryID);
        }
    }
    std::stable_sort(categories.begin(), categories.end(), [](const auto& a, const auto& b) {
        return compareTexts(a.rawValue(), b.rawValue()) < 0;
    });
    if (categories.size() > ClipboardSemanticMetadata::maximumCategoryCount) {
        return std::nullopt;
    }
    ClipboardSemanticMetadata candidate;
    candidate.analyzerIdentifier = analyzerIdentifier;
    candidate.analyzedAt = analyzedAt;
    candidate.canonicalCategoryIDs = categories;
    candidate.extractedEntities = entities;

    ClipboardEntry probe;
    probe.id = QUuid::createUuid();
    probe.kind = ClipboardEntryKind::text;
    probe.contentHash = QStringLiteral("semantic-analysis");
    probe.createdAt = QDateTime::currentDateTimeUtc();
    probe.text = sourceText;
    probe.semanticMetadata = candidate;
    if (!candidate.structurallySafeForLoad(probe)) {
        return std::nullopt;
    }
    for (const SemanticCategoryID& id : categories) {
        if (!knownCategory(id.rawValue())) {
            return std::nullopt;
        }
    }
    return candidate;
}

} // namespace corvalo
