#pragma once

#include "Models/ClipboardSemanticMetadata.h"
#include "Models/SemanticCatalog.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <optional>

// What the library shows and copies of a text record's semantic tags when a search names
// categories (ClipboardEntry::semanticSearchEntities and its siblings are defined with
// these rules). A postal address is offered without the postal code that leads it.
namespace corvalo {

// One value to show or copy, with the category of the entity it came from.
struct ClipboardSemanticCopyCandidate {
    SemanticCategoryID categoryID;
    QString value;

    friend bool operator==(const ClipboardSemanticCopyCandidate&,
                           const ClipboardSemanticCopyCandidate&) = default;
};

inline size_t qHash(const ClipboardSemanticCopyCandidate& candidate, size_t seed = 0) {
    return qHashMulti(seed, candidate.categoryID, candidate.value);
}

class SemanticCopyValue {
public:
    SemanticCopyValue() = delete;

    // The text to offer for an entity: its value, except that a postal address loses a
    // leading postal code (a Japanese one of the form 〒123-4567, or one of the given
    // postal-code values of the same record).
    static QString forEntity(const ClipboardSemanticEntity& entity, const QSet<QString>& postalCodeValues);

    // The address after a leading Japanese postal code (an optional 〒 and white space,
    // three digits, a dash, four digits, then no further digit or dash), trimmed of
    // separators; absent when there is no such code or nothing follows it.
    static std::optional<QString> postalAddressWithoutLeadingJapanesePostalCode(const QString& address);
};

} // namespace corvalo
