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

    // What becomes of the characters that show nothing in a revealed form: taken out, a
    // keyword split by one is whole again; put as a space, a token glued to its keyword by
    // one stands apart again.
    enum class Invisibles { removed, spaced };

    // Whether a text must stay away from the model: the screen is applied to its
    // compatibility-composed form (full-width letters and digits as ASCII) and to that form
    // revealed both ways (see revealedForm); where NUL separates records (environment blocks,
    // lists of file names), to each record on its own too. A hit in any form counts.
    static bool flags(const QString& text);
    // The text with every character that shows nothing (format characters such as zero-width
    // spaces, joiners, soft hyphens and direction marks; every other default-ignorable code
    // point such as variation selectors, the combining grapheme joiner and the Hangul
    // fillers; NUL) removed or put as a space, and every decimal digit of any script written
    // as its ASCII digit.
    static QString revealedForm(const QString& text, Invisibles invisibles = Invisibles::removed);

    static bool containsSensitiveData(const QString& text);
    static bool containsJWT(const QString& text);
    static bool isBase64URLJSONObject(const QString& part);
    static QStringList paymentCardCandidates(const QString& text);
    static bool isLuhnValid(const QString& candidate);
};

} // namespace corvalo
