#pragma once

#include "Models/Decoded.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// The category of a semantic tag: one of the fifteen dotted identifiers of the catalogue,
// or `unknown` carrying any other identifier text, so that an identifier this version
// does not know survives a round trip through the file. Equal when the raw values are
// (canonically equivalent texts count as equal).
class SemanticCategoryID {
public:
    enum Named {
        personName,
        personFullName,
        personFamilyName,
        personGivenName,
        organizationName,
        email,
        phone,
        postalAddress,
        postalCode,
        bookingIdentifier,
        orderIdentifier,
        trackingIdentifier,
        invoiceIdentifier,
        membershipIdentifier,
        accountIdentifier,
    };
    static constexpr int namedCount = 15;

    SemanticCategoryID(Named named);
    // Never fails: an exact, case-sensitive match of a named identifier gives that case,
    // any other text (the empty text too) gives `unknown` carrying it.
    static SemanticCategoryID fromRawValue(const QString& rawValue);

    const QString& rawValue() const { return m_rawValue; }
    // The named case, or absent for `unknown`.
    std::optional<Named> named() const { return m_named; }
    bool isUnknown() const { return !m_named.has_value(); }

    // A JSON string, its raw value, both ways.
    QJsonValue toJson() const { return m_rawValue; }
    static Decoded<SemanticCategoryID> fromJson(const QJsonValue& value);

    friend bool operator==(const SemanticCategoryID& lhs, const SemanticCategoryID& rhs) {
        return lhs.m_comparisonKey == rhs.m_comparisonKey;
    }
    friend size_t qHash(const SemanticCategoryID& id, size_t seed = 0) {
        return qHash(id.m_comparisonKey, seed);
    }

private:
    SemanticCategoryID(std::optional<Named> named, QString rawValue);

    std::optional<Named> m_named;
    QString m_rawValue;      // as given, so that it is written back unchanged
    QString m_comparisonKey; // its NFC form
};

// One row of the catalogue: the English alias words first, then the Japanese ones.
struct SemanticCategory {
    SemanticCategoryID id;
    QStringList aliases;
    bool isAutoSnippetEligible = false;

    friend bool operator==(const SemanticCategory&, const SemanticCategory&) = default;
};

inline size_t qHash(const SemanticCategory& category, size_t seed = 0) {
    return qHashMulti(seed, category.id, category.aliases, category.isAutoSnippetEligible);
}

// The fixed vocabulary of semantic tags and the words a search phrase may use for them.
class SemanticCatalog {
public:
    SemanticCatalog() = delete;

    // The locale in which alias words and search phrases are folded before comparing.
    static constexpr const char* normalizationLocale = "en_US_POSIX";

    // The fifteen rows, in the order of the named identifiers.
    static const QList<SemanticCategory>& categories();
    // The row of a named identifier; always absent for `unknown`.
    static std::optional<SemanticCategory> category(const SemanticCategoryID& id);
    // The identifiers of the rows with an alias equal to the whole phrase after folding.
    static QSet<SemanticCategoryID> categoryIDs(const QString& phrase);

    // Trimmed, then folded without regard to letter case, diacritics and character width
    // (full-width and half-width forms are equal).
    static QString folded(const QString& text);
};

} // namespace corvalo
