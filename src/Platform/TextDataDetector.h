#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace corvalo {

// The parts of a postal address the detector could tell apart; any may be missing.
struct PostalAddressComponents {
    std::optional<QString> street;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> zip;
    std::optional<QString> country;

    friend bool operator==(const PostalAddressComponents&, const PostalAddressComponents&) = default;
};

// One thing the detector found in a text. Offsets are UTF-16 code units of the text
// that was scanned, so `text.mid(start, length)` is the matched text.
struct TextDataMatch {
    enum class Type { Link, PhoneNumber, PostalAddress };

    Type type = Type::Link;
    qsizetype start = 0;
    qsizetype length = 0;
    // Links: the address the match stands for ("mailto:" for a bare e-mail address,
    // "http://" prepended to a "www." host). Invalid when no address could be formed.
    QUrl url;
    // Postal addresses: the components the pattern captured.
    PostalAddressComponents address;
};

// Finds links, e-mail addresses, phone numbers and postal addresses in text.
//
// Links and e-mail addresses are found by pattern; phone numbers by libphonenumber
// at its VALID leniency, with numbers written without a country code read for one
// region; postal addresses by a small set of strict patterns (United States, Japan,
// Germany) that would rather miss an address than invent one. Matches never overlap:
// where two would, the one that starts first (then the longer) wins.
//
// Immutable once built, so one instance may serve any number of threads.
class TextDataDetector {
public:
    ~TextDataDetector();
    TextDataDetector(const TextDataDetector&) = delete;
    TextDataDetector& operator=(const TextDataDetector&) = delete;

    // A detector for the given ISO 3166 region ("US", "JP"); an unknown region
    // finds only numbers in international form. None when its patterns cannot be built.
    static std::unique_ptr<TextDataDetector> create(const QString& phoneRegion);

    // The program's one detector, built on first use for `systemPhoneRegion()`.
    // None for the whole run when it could not be built.
    static const TextDataDetector* shared();

    // The region of the system locale, else the usual region of its language, else
    // "ZZ" (unknown: only numbers with a country code are recognised).
    static QString systemPhoneRegion();

    const QString& phoneRegion() const { return m_phoneRegion; }

    // Every match in the text, in text order.
    QList<TextDataMatch> matches(const QString& text) const;

private:
    struct Patterns;

    TextDataDetector(QString phoneRegion, std::unique_ptr<Patterns> patterns);

    void appendLinks(const QString& text, QList<TextDataMatch>& into) const;
    void appendAddresses(const QString& text, QList<TextDataMatch>& into) const;
    void appendPhoneNumbers(const QString& text, QList<TextDataMatch>& into) const;

    QString m_phoneRegion;
    std::unique_ptr<Patterns> m_patterns;
};

} // namespace corvalo
