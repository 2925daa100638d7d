#pragma once

#include <QString>
#include <QStringList>

namespace corvalo {

// Finds what must never reach the model: passwords, one-time codes, PINs, card security
// codes, authorization headers, bearer and API tokens, JSON web tokens and payment card
// numbers with a valid checksum. Callers screen the compatibility-composed text.
class SensitiveTextScreen {
public:
    SensitiveTextScreen() = delete;

    static bool containsSensitiveData(const QString& text);
    static bool containsJWT(const QString& text);
    static bool isBase64URLJSONObject(const QString& part);
    static QStringList paymentCardCandidates(const QString& text);
    static bool isLuhnValid(const QString& candidate);
};

} // namespace corvalo
