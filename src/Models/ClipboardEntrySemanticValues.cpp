#include "Models/ClipboardEntrySemanticValues.h"

#include "Models/CanonicalText.h"
#include "Models/ClipboardEntry.h"
#include "Models/TextRules.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace corvalo {

namespace {

constexpr char32_t postalMark = U'〒';

bool isDash(char32_t scalar) {
    static constexpr std::u32string_view dashes = U"-‐‑‒–—―−－";
    return dashes.find(scalar) != std::u32string_view::npos;
}

bool isSeparator(char32_t scalar) {
    static constexpr std::u32string_view punctuation = U"、,，:：";
    return text::isWhitespaceOrNewline(scalar) || punctuation.find(scalar) != std::u32string_view::npos;
}

char32_t firstScalar(const QString& text) {
    return text.isEmpty() ? 0 : text.toUcs4().constFirst();
}

bool isSingleScalar(const QString& character, char32_t& scalar) {
    const QList<uint> scalars = character.toUcs4();
    if (scalars.size() != 1) {
        return false;
    }
    scalar = scalars.constFirst();
    return true;
}

// ASCII or full-width digit, alone in its character.
bool isNarrowDigit(const QString& character) {
    char32_t scalar = 0;
    return isSingleScalar(character, scalar) &&
           ((scalar >= U'0' && scalar <= U'9') || (scalar >= U'０' && scalar <= U'９'));
}

bool isDashCharacter(const QString& character) {
    char32_t scalar = 0;
    return isSingleScalar(character, scalar) && isDash(scalar);
}

// A character is white space when its first scalar is.
bool isWhitespaceCharacter(const QString& character) {
    return !character.isEmpty() && text::isWhitespaceOrNewline(firstScalar(character));
}

bool isCharacter(const QString& character, char32_t wanted) {
    char32_t scalar = 0;
    return isSingleScalar(character, scalar) && scalar == wanted;
}

// Trims separators scalar by scalar from both ends.
QString trimmedOfSeparators(const QString& text) {
    const QList<uint> scalars = text.toUcs4();
    qsizetype start = 0;
    qsizetype end = scalars.size();
    while (start < end && isSeparator(scalars.at(start))) {
        ++start;
    }
    while (end > start && isSeparator(scalars.at(end - 1))) {
        --end;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + start, end - start);
}

bool isUsableMetadata(const ClipboardSemanticMetadata& metadata) {
    if (metadata.schemaVersion != ClipboardSemanticMetadata::currentSchemaVersion ||
        metadata.catalogVersion != ClipboardSemanticMetadata::currentCatalogVersion) {
        return false;
    }
    return std::all_of(
        metadata.canonicalCategoryIDs.cbegin(), metadata.canonicalCategoryIDs.cend(),
        [](const SemanticCategoryID& id) { return SemanticCatalog::category(id).has_value(); });
}

QList<ClipboardSemanticCopyCandidate> copyCandidates(const ClipboardEntry& entry,
                                                     const QSet<SemanticCategoryID>& categories) {
    QSet<QString> postalCodeValues;
    for (const ClipboardSemanticEntity& entity :
         entry.semanticSearchEntities({SemanticCategoryID::postalCode})) {
        postalCodeValues.insert(text::canonical(entity.value));
    }
    QList<ClipboardSemanticCopyCandidate> candidates;
    for (const ClipboardSemanticEntity& entity : entry.semanticSearchEntities(categories)) {
        candidates.append({entity.categoryID, SemanticCopyValue::forEntity(entity, postalCodeValues)});
    }
    return candidates;
}

} // namespace

QList<ClipboardSemanticEntity>
ClipboardEntry::semanticSearchEntities(const QSet<SemanticCategoryID>& categories) const {
    if (categories.isEmpty() || !semanticMetadata || !isUsableMetadata(*semanticMetadata)) {
        return {};
    }
    QSet<SemanticCategoryID> listed;
    for (const SemanticCategoryID& id : semanticMetadata->canonicalCategoryIDs) {
        listed.insert(SemanticCategoryID::fromRawValue(text::canonical(id.rawValue())));
    }
    QList<ClipboardSemanticEntity> kept;
    for (const ClipboardSemanticEntity& entity : semanticMetadata->extractedEntities) {
        const SemanticCategoryID category =
            SemanticCategoryID::fromRawValue(text::canonical(entity.categoryID.rawValue()));
        if (!listed.contains(category) || !SemanticCatalog::category(category)) {
            return {};
        }
        if (categories.contains(category)) {
            kept.append(entity);
        }
    }
    std::stable_sort(
        kept.begin(), kept.end(), [](const ClipboardSemanticEntity& lhs, const ClipboardSemanticEntity& rhs) {
            if (const int order =
                    text::compareByScalars(lhs.categoryID.rawValue(), rhs.categoryID.rawValue())) {
                return order < 0;
            }
            if (const int order = text::compareByScalars(lhs.value, rhs.value)) {
                return order < 0;
            }
            return text::compareByScalars(lhs.id, rhs.id) < 0;
        });
    return kept;
}

QStringList ClipboardEntry::semanticSearchDisplayValues(const QSet<SemanticCategoryID>& categories) const {
    constexpr qsizetype maximumDisplayValues = 2;
    QSet<SemanticCategoryID> seenCategories;
    QSet<QString> seenValues;
    QStringList values;
    for (const ClipboardSemanticCopyCandidate& candidate : copyCandidates(*this, categories)) {
        if (values.size() == maximumDisplayValues) {
            break;
        }
        if (seenCategories.contains(candidate.categoryID)) {
            continue;
        }
        // A repeated value still uses up its category.
        seenCategories.insert(candidate.categoryID);
        const QString key = text::canonical(candidate.value);
        if (seenValues.contains(key)) {
            continue;
        }
        seenValues.insert(key);
        values.append(candidate.value);
    }
    return values;
}

QStringList ClipboardEntry::semanticSearchCopyValues(const QSet<SemanticCategoryID>& categories) const {
    QSet<QString> seenValues;
    QStringList values;
    for (const ClipboardSemanticCopyCandidate& candidate : copyCandidates(*this, categories)) {
        const QString key = text::canonical(candidate.value);
        if (!seenValues.contains(key)) {
            seenValues.insert(key);
            values.append(candidate.value);
        }
    }
    return values;
}

QString SemanticCopyValue::forEntity(const ClipboardSemanticEntity& entity,
                                     const QSet<QString>& postalCodeValues) {
    if (entity.categoryID != SemanticCategoryID(SemanticCategoryID::postalAddress)) {
        return entity.value;
    }
    if (auto address = postalAddressWithoutLeadingJapanesePostalCode(entity.value)) {
        return *std::move(address);
    }

    const QString trimmedValue = text::trimmed(entity.value);
    QList<QString> codes(postalCodeValues.cbegin(), postalCodeValues.cend());
    // Longest first, so that a longer code is not mistaken for a shorter one and its rest.
    std::stable_sort(codes.begin(), codes.end(), [](const QString& lhs, const QString& rhs) {
        return text::characters(lhs).size() > text::characters(rhs).size();
    });
    for (const QString& code : codes) {
        for (const QString& prefix : {QString::fromUcs4(&postalMark, 1) + code, code}) {
            const auto rest = text::afterPrefix(trimmedValue, prefix);
            if (!rest) {
                continue;
            }
            const char32_t next = firstScalar(*rest);
            if (rest->isEmpty() ||
                (u_charType(static_cast<UChar32>(next)) != U_DECIMAL_DIGIT_NUMBER && !isDash(next))) {
                const QString address = trimmedOfSeparators(*rest);
                if (!address.isEmpty()) {
                    return address;
                }
            }
        }
    }
    return entity.value;
}

std::optional<QString>
SemanticCopyValue::postalAddressWithoutLeadingJapanesePostalCode(const QString& address) {
    const QStringList characters = text::characters(text::trimmed(address));
    qsizetype position = 0;
    if (position < characters.size() && isCharacter(characters.at(position), postalMark)) {
        ++position;
        while (position < characters.size() && isWhitespaceCharacter(characters.at(position))) {
            ++position;
        }
    }
    const auto narrowDigits = [&](int count) {
        for (int i = 0; i < count; ++i, ++position) {
            if (position >= characters.size() || !isNarrowDigit(characters.at(position))) {
                return false;
            }
        }
        return true;
    };
    if (!narrowDigits(3)) {
        return std::nullopt;
    }
    if (position >= characters.size() || !isDashCharacter(characters.at(position))) {
        return std::nullopt;
    }
    ++position;
    if (!narrowDigits(4)) {
        return std::nullopt;
    }
    if (position < characters.size() &&
        (isNarrowDigit(characters.at(position)) || isDashCharacter(characters.at(position)))) {
        return std::nullopt;
    }
    const QString rest = trimmedOfSeparators(characters.mid(position).join(QString()));
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    return rest;
}

} // namespace corvalo
