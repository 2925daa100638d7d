#include "Models/SemanticCatalog.h"

#include "Models/CanonicalText.h"
#include "Models/TextRules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>

namespace corvalo {

namespace {

struct CategoryRow {
    SemanticCategoryID::Named named;
    const char16_t* rawValue;
    const char16_t* aliases; // separated by "|"
    bool isAutoSnippetEligible;
};

// English aliases first, then Japanese ones. "address" and "アドレス" belong to both the
// e-mail and the postal-address rows, "氏名" to both name rows.
constexpr std::array<CategoryRow, SemanticCategoryID::namedCount> rows{{
    {SemanticCategoryID::personName, u"person.name", u"name|person name|名前|氏名", true},
    {SemanticCategoryID::personFullName, u"person.name.full", u"full name|フルネーム|氏名", true},
    {SemanticCategoryID::personFamilyName, u"person.name.family", u"family name|last name|surname|姓", true},
    {SemanticCategoryID::personGivenName, u"person.name.given", u"given name|first name|名", true},
    {SemanticCategoryID::organizationName, u"organization.name",
     u"organization|organisation|company|company name|組織|会社名", true},
    {SemanticCategoryID::email, u"contact.email",
     u"email|e-mail|mail address|address|メール|メアド|メールアドレス|アドレス", true},
    {SemanticCategoryID::phone, u"contact.phone", u"phone|telephone|tel|電話|電話番号", true},
    {SemanticCategoryID::postalAddress, u"address.postal",
     u"postal address|mailing address|address|住所|郵便住所|アドレス", true},
    {SemanticCategoryID::postalCode, u"address.postal-code", u"postal code|zip code|postcode|郵便番号", true},
    {SemanticCategoryID::bookingIdentifier, u"identifier.booking", u"booking id|booking number|予約番号",
     false},
    {SemanticCategoryID::orderIdentifier, u"identifier.order", u"order id|order number|注文番号", false},
    {SemanticCategoryID::trackingIdentifier, u"identifier.tracking",
     u"tracking id|tracking number|追跡番号|お問い合わせ番号", false},
    {SemanticCategoryID::invoiceIdentifier, u"identifier.invoice", u"invoice id|invoice number|請求書番号",
     false},
    {SemanticCategoryID::membershipIdentifier, u"identifier.membership",
     u"membership id|member number|会員番号", false},
    {SemanticCategoryID::accountIdentifier, u"identifier.account",
     u"account id|account number|口座番号|アカウント番号", false},
}};

icu::UnicodeString toICU(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromICU(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Full-width and half-width forms become their ordinary counterparts.
icu::UnicodeString widthFolded(const icu::UnicodeString& text, const icu::Normalizer2& compatibility) {
    icu::UnicodeString result;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 scalar = text.char32At(i);
        const auto type =
            static_cast<UDecompositionType>(u_getIntPropertyValue(scalar, UCHAR_DECOMPOSITION_TYPE));
        icu::UnicodeString mapping;
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && compatibility.getDecomposition(scalar, mapping)) {
            result.append(mapping);
        } else {
            result.append(scalar);
        }
        i += U16_LENGTH(scalar);
    }
    return result;
}

} // namespace

SemanticCategoryID::SemanticCategoryID(Named named)
    : m_named(named), m_rawValue(QString::fromUtf16(rows[static_cast<size_t>(named)].rawValue)),
      m_comparisonKey(m_rawValue) {}

SemanticCategoryID::SemanticCategoryID(std::optional<Named> named, QString rawValue)
    : m_named(named), m_rawValue(std::move(rawValue)), m_comparisonKey(text::canonical(m_rawValue)) {}

SemanticCategoryID SemanticCategoryID::fromRawValue(const QString& rawValue) {
    for (const CategoryRow& row : rows) {
        if (rawValue == QStringView(row.rawValue)) {
            return SemanticCategoryID(row.named);
        }
    }
    return SemanticCategoryID(std::nullopt, rawValue);
}

Decoded<SemanticCategoryID> SemanticCategoryID::fromJson(const QJsonValue& value) {
    if (!value.isString()) {
        return decodeFailure(QStringLiteral("expected a category identifier string"));
    }
    return fromRawValue(value.toString());
}

const QList<SemanticCategory>& SemanticCatalog::categories() {
    static const QList<SemanticCategory> categories = [] {
        QList<SemanticCategory> list;
        for (const CategoryRow& row : rows) {
            list.append(SemanticCategory{SemanticCategoryID(row.named),
                                         QString::fromUtf16(row.aliases).split(u'|'),
                                         row.isAutoSnippetEligible});
        }
        return list;
    }();
    return categories;
}

std::optional<SemanticCategory> SemanticCatalog::category(const SemanticCategoryID& id) {
    for (const SemanticCategory& category : categories()) {
        if (category.id == id) {
            return category;
        }
    }
    return std::nullopt;
}

QSet<SemanticCategoryID> SemanticCatalog::categoryIDs(const QString& phrase) {
    QSet<SemanticCategoryID> result;
    const QString foldedPhrase = folded(phrase);
    if (foldedPhrase.isEmpty()) {
        return result;
    }
    // Folded once: the rows never change.
    static const QList<QStringList> foldedAliases = [] {
        QList<QStringList> list;
        for (const SemanticCategory& category : categories()) {
            QStringList aliases;
            for (const QString& alias : category.aliases) {
                aliases.append(folded(alias));
            }
            list.append(aliases);
        }
        return list;
    }();
    for (qsizetype row = 0; row < categories().size(); ++row) {
        if (foldedAliases.at(row).contains(foldedPhrase)) {
            result.insert(categories().at(row).id);
        }
    }
    return result;
}

QString SemanticCatalog::folded(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return text::trimmed(text).toCaseFolded();
    }

    icu::UnicodeString decomposed =
        decomposition->normalize(widthFolded(toICU(text::trimmed(text)), *compatibility), status);
    // Diacritics are the non-spacing marks left after canonical decomposition.
    icu::UnicodeString withoutMarks;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 scalar = decomposed.char32At(i);
        if (u_charType(scalar) != U_NON_SPACING_MARK) {
            withoutMarks.append(scalar);
        }
        i += U16_LENGTH(scalar);
    }
    withoutMarks.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString result = composition->normalize(withoutMarks, status);
    if (U_FAILURE(status)) {
        return text::trimmed(text).toCaseFolded();
    }
    return fromICU(result);
}

} // namespace corvalo
