#include "Platform/TextDataDetector.h"

#include "Models/IcuRegex.h"

// libphonenumber pulls in protobuf headers, which X11's macros would break: this
// file must never include Xlib.
#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QLocale>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

namespace corvalo {

namespace {

// Characters that may appear in a link, including letters of any script (IRIs).
// Brackets and quotes of CJK punctuation are excluded, so a link ends where Japanese
// or Chinese prose resumes.
constexpr char16_t kLinkCharacters[] = u"[\\p{L}\\p{N}\\p{M}\\-._~:/?#\\[\\]@!\\$\\&'()*+,;=%]";

QString linkCharacters() {
    return QString::fromUtf16(kLinkCharacters);
}

// Links and e-mail addresses start and end where a Latin word or a number does not go
// on. Japanese and Chinese prose runs straight into a link without a space
// ("詳細はhttps://…"), so a plain word boundary would miss them.
QString schemeStart() {
    return QStringLiteral("(?<![\\p{Latin}\\p{N}+.\\-])");
}

// Links with an authority ("https://host/…", "ftp://…").
QString schemeLinkPattern() {
    return QStringLiteral("%1[A-Za-z][A-Za-z0-9+.\\-]{1,31}://[\\p{L}\\p{N}\\[]%2*")
        .arg(schemeStart(), linkCharacters());
}

// Explicit "mailto:" and "tel:" links.
QString opaqueLinkPattern() {
    return QStringLiteral("%1(?i:mailto|tel):%2+").arg(schemeStart(), linkCharacters());
}

QString emailPattern() {
    const QString local = QStringLiteral("[A-Za-z0-9!#\\$%\\&'*+/=?\\^_`\\{\\|\\}~\\-]+");
    return QStringLiteral("(?<![\\p{Latin}\\p{N}.!#\\$%\\&'*+/=?\\^_`\\{\\|\\}~\\-@])%1(?:\\.%1)*@"
                          "(?:[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}"
                          "(?![\\p{Latin}\\p{N}\\-@])")
        .arg(local);
}

QString linkTail() {
    return QStringLiteral("(?::[0-9]{1,5})?(?:[/?#]%1*)?").arg(linkCharacters());
}

// "www.example.museum/…": any top-level domain after "www.".
QString wwwLinkPattern() {
    return QStringLiteral("(?<![\\p{Latin}\\p{N}@.\\-/:])"
                          "(?i:www)\\.(?:[\\p{L}\\p{N}](?:[\\p{L}\\p{N}\\-]*[\\p{L}\\p{N}])?\\.)+"
                          "[A-Za-z]{2,63}(?![\\p{Latin}\\p{N}\\-@])%1")
        .arg(linkTail());
}

// "example.com/…" without a scheme: only well-known top-level domains, and none
// that is also a common file extension (".md", ".py", ".sh"), so file names stay text.
QString bareDomainPattern() {
    const QString domains = QStringLiteral(
        "com|org|net|edu|gov|mil|int|info|biz|io|dev|app|co|me|tv|ai|cloud|online|site|tech|blog|"
        "shop|store|news|xyz|uk|us|ca|de|fr|es|it|nl|be|ch|at|se|dk|fi|ie|pt|jp|cn|kr|tw|hk|au|nz|"
        "br|mx|ar|ru|eu|in|sg");
    return QStringLiteral(
               "(?<![\\p{Latin}\\p{N}@.\\-/:_])(?:[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?\\.)+"
               "(?i:%1)(?![\\p{Latin}\\p{N}\\-@_])%2")
        .arg(domains, linkTail());
}

// Space or tab within one line of an address.
QString addressBlank() {
    return QStringLiteral("[ \\t]");
}

// Between the lines of an address: a comma, a line break, or both.
QString addressLineBreak() {
    return QStringLiteral("[ \\t]*(?:,[ \\t]*(?:\\r?\\n[ \\t]*)?|\\r?\\n[ \\t]*)");
}

// "1600 Pennsylvania Avenue NW, Washington, DC 20500[, USA]": a numbered street with a
// street-type word, a city, a state code and a ZIP code are all required.
QString unitedStatesAddressPattern() {
    const QString streetType = QStringLiteral(
        "(?i:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Way|Place|Pl|"
        "Terrace|Ter|Parkway|Pkwy|Highway|Hwy|Circle|Cir|Square|Sq|Plaza|Trail|Trl|Loop|Alley|"
        "Broadway)");
    const QString direction = QStringLiteral("(?:N|S|E|W|NE|NW|SE|SW|North|South|East|West)");
    const QString states = QStringLiteral(
        "AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|"
        "NJ|NM|NY|NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY|PR|GU|VI|AS|MP");
    return QStringLiteral(
               "(?<street>\\b[0-9]{1,6}[A-Za-z]?(?:%1+%2\\.?)?(?:%1+[A-Z0-9][A-Za-z0-9'.\\-]*){0,4}?"
               "%1+%3\\b\\.?(?:%1+%2\\b\\.?)?"
               "(?:,?%1*(?:(?i:Apartment|Apt|Suite|Ste|Unit|Floor|Fl|Room|Rm)\\.?%1*#?|#%1*)"
               "[A-Za-z0-9\\-]+)?)"
               "%4(?<city>[A-Z][A-Za-z.'\\-]*(?:%1+[A-Z][A-Za-z.'\\-]*){0,3})"
               "%1*,%1*(?<state>%5)%1+(?<zip>[0-9]{5}(?:-[0-9]{4})?)(?![0-9A-Za-z\\-])"
               "(?:%4(?<country>USA|U\\.S\\.A\\.|United States(?: of America)?)(?![A-Za-z]))?")
        .arg(addressBlank(), direction, streetType, addressLineBreak(), states);
}

// "〒106-6108 東京都港区六本木6丁目10番1号": a prefecture, a municipality and a block
// number are required; the postal code is optional.
QString japaneseAddressPattern() {
    const QString prefectures = QStringLiteral("北海道|東京都|大阪府|京都府|(?:青森|岩手|宮城|秋田|山形|福島|"
                                               "茨城|栃木|群馬|埼玉|千葉|神奈川|新潟|富山|"
                                               "石川|福井|山梨|長野|岐阜|静岡|愛知|三重|滋賀|兵庫|奈良|"
                                               "和歌山|鳥取|島根|岡山|広島|山口|徳島|香川|愛媛|"
                                               "高知|福岡|佐賀|長崎|熊本|大分|宮崎|鹿児島|沖縄)県");
    // Municipal names may hold hiragana ("さいたま市"); the town and block part may not,
    // so prose after a municipality ("港区に住んで3年") is never read as an address.
    const QString municipalName = QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}々ー]");
    const QString townName = QStringLiteral("[\\p{Han}\\p{Katakana}々ー]");
    const QString digit = QStringLiteral("[0-9０-９]");
    const QString unit = QStringLiteral("(?:丁目|番地|番|号|条|線|[\\-－‐−ー])");
    return QStringLiteral("(?:〒[ \\t\\u3000]*(?<zip>[0-9０-９]{3}[\\-－‐−ー][0-9０-９]{4})[ \\t\\u3000]*)?"
                          "(?<state>%1)(?<city>%2{1,10}?(?:市|区|郡|町|村)(?:%2{1,6}?区)?)"
                          "(?<street>%3{0,12}%4+(?:%5%3{0,12}%4+)*(?:丁目|番地|番|号)?)")
        .arg(prefectures, municipalName, townName, digit, unit);
}

// "Hauptstraße 5, 10115 Berlin[, Deutschland]": a street with a street-type word and
// a house number, then a five-digit postal code and the town.
QString germanAddressPattern() {
    const QString joinedType =
        QStringLiteral("(?:straße|strasse|str\\.|weg|platz|allee|gasse|ring|damm|ufer|chaussee)");
    const QString separateType =
        QStringLiteral("(?:Straße|Strasse|Str\\.|Weg|Platz|Allee|Gasse|Ring|Damm|Ufer|Chaussee)");
    return QStringLiteral("(?<street>(?<![\\p{L}\\p{N}])(?:\\p{Lu}[\\p{L}\\-]*%1|\\p{Lu}[\\p{L}\\-]*%3+%2)"
                          "%3+[0-9]{1,4}%3?[a-zA-Z]?(?![\\p{L}\\p{N}]))"
                          "%4(?<zip>[0-9]{5})%3+"
                          "(?<city>\\p{Lu}[\\p{L}\\-]*(?:%3+(?:am|an der|im|in der|ob der|bei|vor der)%3+"
                          "\\p{Lu}[\\p{L}\\-]*)?)(?![\\p{L}\\p{N}])"
                          "(?:%4(?<country>Deutschland|Germany)(?![\\p{L}]))?")
        .arg(joinedType, separateType, addressBlank(), addressLineBreak());
}

bool isClosingBracket(QChar c) {
    return c == u')' || c == u']';
}

// A link written in prose usually ends before the sentence's punctuation and before
// a closing bracket that it did not open itself.
qsizetype trimmedLinkLength(const QString& text, qsizetype start, qsizetype length) {
    static const QString trailingPunctuation = QStringLiteral(".,;:!?'\"*");
    while (length > 0) {
        const QChar last = text.at(start + length - 1);
        if (trailingPunctuation.contains(last)) {
            --length;
            continue;
        }
        if (isClosingBracket(last)) {
            const QChar opening = last == u')' ? u'(' : u'[';
            const QStringView link(text.constData() + start, length);
            if (link.count(opening) < link.count(last)) {
                --length;
                continue;
            }
        }
        break;
    }
    return length;
}

enum class LinkRule { Scheme, Opaque, Email, Www, BareDomain };

QUrl linkURL(LinkRule rule, const QString& matched) {
    QUrl url;
    switch (rule) {
    case LinkRule::Scheme:
    case LinkRule::Opaque:
        url = QUrl(matched, QUrl::TolerantMode);
        break;
    case LinkRule::Email:
        url = QUrl(QStringLiteral("mailto:") + matched, QUrl::TolerantMode);
        break;
    case LinkRule::Www:
    case LinkRule::BareDomain:
        url = QUrl(QStringLiteral("http://") + matched, QUrl::TolerantMode);
        break;
    }
    return url.isValid() ? url : QUrl();
}

// Walks a text once, front to back, turning UTF-8 byte offsets of its encoding (as
// QString::toUtf8 makes it, a lone surrogate becoming U+FFFD) into UTF-16 offsets.
class UTF8OffsetConverter {
public:
    explicit UTF8OffsetConverter(const QString& text) : m_text(text) {}

    // Offsets must be asked for in ascending order. None when the byte offset falls
    // inside a character.
    std::optional<qsizetype> utf16Offset(std::size_t byteOffset) {
        while (m_bytes < byteOffset && m_units < m_text.size()) {
            const char16_t unit = m_text.at(m_units).unicode();
            if (QChar::isHighSurrogate(unit) && m_units + 1 < m_text.size() &&
                QChar::isLowSurrogate(m_text.at(m_units + 1).unicode())) {
                m_bytes += 4;
                m_units += 2;
            } else {
                m_bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
                m_units += 1;
            }
        }
        if (m_bytes != byteOffset) {
            return std::nullopt;
        }
        return m_units;
    }

private:
    const QString& m_text;
    std::size_t m_bytes = 0;
    qsizetype m_units = 0;
};

const i18n::phonenumbers::PhoneNumberUtil& phoneNumberUtil() {
    return *i18n::phonenumbers::PhoneNumberUtil::GetInstance();
}

bool isSupportedPhoneRegion(const QString& region) {
    static const std::set<std::string> regions = [] {
        std::set<std::string> supported;
        phoneNumberUtil().GetSupportedRegions(&supported);
        return supported;
    }();
    return regions.count(region.toStdString()) > 0;
}

// libphonenumber copies the rest of the text for every number it finds, which makes a
// long text full of numbers quadratic. It is handed the text in stretches of about
// 2000 units instead, cut only at white space between two letters, where no number
// can begin, end or be judged by its neighbours.
qsizetype phoneChunkEnd(const QString& text, qsizetype start) {
    constexpr qsizetype preferredLength = 2000;
    for (qsizetype i = start + preferredLength; i + 1 < text.size(); ++i) {
        if (text.at(i).isSpace() && text.at(i - 1).isLetter() && text.at(i + 1).isLetter()) {
            return i + 1;
        }
    }
    return text.size();
}

const QString kUnknownRegion = QStringLiteral("ZZ");

} // namespace

struct TextDataDetector::Patterns {
    struct Link {
        LinkRule rule;
        std::unique_ptr<icu::RegexPattern> pattern;
    };
    struct Address {
        std::unique_ptr<icu::RegexPattern> pattern;
        int32_t street = -1, city = -1, state = -1, zip = -1, country = -1;
    };
    std::vector<Link> links;
    std::vector<Address> addresses;
};

TextDataDetector::TextDataDetector(QString phoneRegion, std::unique_ptr<Patterns> patterns)
    : m_phoneRegion(std::move(phoneRegion)), m_patterns(std::move(patterns)) {}

TextDataDetector::~TextDataDetector() = default;

std::unique_ptr<TextDataDetector> TextDataDetector::create(const QString& phoneRegion) {
    auto patterns = std::make_unique<Patterns>();
    const std::pair<LinkRule, QString> links[] = {
        {LinkRule::Scheme, schemeLinkPattern()},     {LinkRule::Opaque, opaqueLinkPattern()},
        {LinkRule::Email, emailPattern()},           {LinkRule::Www, wwwLinkPattern()},
        {LinkRule::BareDomain, bareDomainPattern()},
    };
    for (const auto& [rule, source] : links) {
        auto compiled = IcuRegex::compile(source);
        if (!compiled) {
            return nullptr;
        }
        patterns->links.push_back({rule, std::move(compiled)});
    }
    for (const QString& source :
         {unitedStatesAddressPattern(), japaneseAddressPattern(), germanAddressPattern()}) {
        Patterns::Address address;
        address.pattern = IcuRegex::compile(source);
        if (!address.pattern) {
            return nullptr;
        }
        const auto group = [&](const char16_t* name) {
            UErrorCode status = U_ZERO_ERROR;
            const int32_t number = address.pattern->groupNumberFromName(icu::UnicodeString(name), status);
            return U_SUCCESS(status) ? number : -1;
        };
        address.street = group(u"street");
        address.city = group(u"city");
        address.state = group(u"state");
        address.zip = group(u"zip");
        address.country = group(u"country");
        patterns->addresses.push_back(std::move(address));
    }
    const QString region = phoneRegion.toUpper();
    return std::unique_ptr<TextDataDetector>(
        new TextDataDetector(isSupportedPhoneRegion(region) ? region : kUnknownRegion, std::move(patterns)));
}

const TextDataDetector* TextDataDetector::shared() {
    static const std::unique_ptr<TextDataDetector> detector = create(systemPhoneRegion());
    return detector.get();
}

QString TextDataDetector::systemPhoneRegion() {
    const QLocale system = QLocale::system();
    QLocale::Territory territory = system.territory();
    if (territory == QLocale::AnyTerritory) {
        // A locale named by its language alone: take the language's usual region.
        territory = QLocale(system.language()).territory();
    }
    if (territory != QLocale::AnyTerritory) {
        const QString code = QLocale::territoryToCode(territory).toUpper();
        if (isSupportedPhoneRegion(code)) {
            return code;
        }
    }
    return kUnknownRegion;
}

QList<TextDataMatch> TextDataDetector::matches(const QString& text) const {
    QList<TextDataMatch> candidates;
    if (text.isEmpty()) {
        return candidates;
    }
    appendLinks(text, candidates);
    appendAddresses(text, candidates);
    appendPhoneNumbers(text, candidates);

    // Earliest first, then longest; ties keep the order the kinds were searched in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TextDataMatch& a, const TextDataMatch& b) {
                         return a.start != b.start ? a.start < b.start : a.length > b.length;
                     });
    QList<TextDataMatch> result;
    qsizetype end = 0;
    for (TextDataMatch& candidate : candidates) {
        if (candidate.start >= end) {
            end = candidate.start + candidate.length;
            result.append(std::move(candidate));
        }
    }
    return result;
}

void TextDataDetector::appendLinks(const QString& text, QList<TextDataMatch>& into) const {
    for (const Patterns::Link& link : m_patterns->links) {
        IcuRegex::forEachMatch(*link.pattern, text,
                               [&](const icu::RegexMatcher&, qsizetype start, qsizetype end) {
                                   const qsizetype length = trimmedLinkLength(text, start, end - start);
                                   if (length <= 0) {
                                       return true;
                                   }
                                   TextDataMatch match;
                                   match.type = TextDataMatch::Type::Link;
                                   match.start = start;
                                   match.length = length;
                                   match.url = linkURL(link.rule, text.mid(start, length));
                                   into.append(std::move(match));
                                   return true;
                               });
    }
}

void TextDataDetector::appendAddresses(const QString& text, QList<TextDataMatch>& into) const {
    for (const Patterns::Address& address : m_patterns->addresses) {
        IcuRegex::forEachMatch(*address.pattern, text,
                               [&](const icu::RegexMatcher& matcher, qsizetype start, qsizetype end) {
                                   TextDataMatch match;
                                   match.type = TextDataMatch::Type::PostalAddress;
                                   match.start = start;
                                   match.length = end - start;
                                   match.address.street = IcuRegex::captured(matcher, address.street);
                                   match.address.city = IcuRegex::captured(matcher, address.city);
                                   match.address.state = IcuRegex::captured(matcher, address.state);
                                   match.address.zip = IcuRegex::captured(matcher, address.zip);
                                   match.address.country = IcuRegex::captured(matcher, address.country);
                                   into.append(std::move(match));
                                   return true;
                               });
    }
}

void TextDataDetector::appendPhoneNumbers(const QString& text, QList<TextDataMatch>& into) const {
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    const std::string region = m_phoneRegion.toStdString();
    for (qsizetype chunkStart = 0; chunkStart < text.size();) {
        const qsizetype chunkEnd = phoneChunkEnd(text, chunkStart);
        const QString chunk = text.mid(chunkStart, chunkEnd - chunkStart);
        const std::string utf8 = chunk.toStdString();
        PhoneNumberMatcher matcher(phoneNumberUtil(), utf8, region, PhoneNumberMatcher::VALID,
                                   std::numeric_limits<int>::max());
        UTF8OffsetConverter offsets(chunk);
        while (matcher.HasNext()) {
            PhoneNumberMatch found;
            if (!matcher.Next(&found)) {
                break;
            }
            // The library reports byte offsets into the UTF-8 text.
            const auto start = offsets.utf16Offset(static_cast<std::size_t>(found.start()));
            const auto end = offsets.utf16Offset(static_cast<std::size_t>(found.end()));
            if (!start || !end || *end <= *start) {
                continue;
            }
            TextDataMatch match;
            match.type = TextDataMatch::Type::PhoneNumber;
            match.start = chunkStart + *start;
            match.length = *end - *start;
            into.append(std::move(match));
        }
        chunkStart = chunkEnd;
    }
}

} // namespace corvalo
