#pragma once

#include <QString>
#include <QStringList>

namespace corvalo {

// Finds what must never reach the model: passwords, one-time codes, PINs, card security
// codes, authorization headers, bearer and API tokens, JSON web tokens and payment card
// numbers with a valid checksum.
class SensitiveTextScreen {
public:
    SensitiveTextScreen() = delete;

    // Whether a text must stay away from the model: the screen is applied to its
    // compatibility-composed form (full-width letters and digits as ASCII), and to that form
    // with what can hide a secret from the patterns taken out (see revealedForm); a hit in
    // either counts.
    static bool flags(const QString& text);
    // The text without the characters that show nothing (format characters: zero-width
    // spaces and joiners, soft hyphens, direction marks and embeddings) and without NUL,
    // every decimal digit of any script written as its ASCII digit. With nulBreaksLines a
    // NUL becomes a line feed instead, as where NUL separates records.
    static QString revealedForm(const QString& text, bool nulBreaksLines = false);

    static bool containsSensitiveData(const QString& text);
    static bool containsJWT(const QString& text);
    static bool isBase64URLJSONObject(const QString& part);
    static QStringList paymentCardCandidates(const QString& text);
    static bool isLuhnValid(const QString& candidate);
};

} // namespace corvalo
