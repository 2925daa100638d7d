#include "Intelligence/SensitiveTextScreen.h"

#include "Models/IcuRegex.h"

#include <QByteArray>
#include <QChar>
#include <QJsonDocument>
#include <QList>

#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvalo {

namespace {

const QString exportPrefix =
    QStringLiteral(R"((?:(?:export|env|readonly|set)\s+|(?:declare|typeset)\s+-x\s+|\$env:\s*)?)");
const QString keyName = QString::fromUtf8(
    R"((?:(?:(?:(?:openai|x)[-_])?api[-_ ]?(?:key|token)|(?:x[-_])?(?:access|auth)[-_ ]token|token|secret)\b|(?:APIキー|APIトークン|アクセストークン|認証トークン|トークン|シークレット)))");
const QString separator = QString::fromUtf8(R"(["']?(?:\s*(?::|=|\bis\b|は)\s*|[ \t]*\r?\n[ \t]*))");
const QString value =
    QStringLiteral(R"((?:"(?:[^"\\\r\n]|\\.){6,}"|'(?:[^'\\\r\n]|\\.){6,}'|(?!["'])\S{5,}[^\s"']))");
const QString lineStart = QStringLiteral(R"((?im)^[ \t]*)");

QStringList patterns() {
    return {
        lineStart + exportPrefix +
            QString::fromUtf8(
                R"(["']?(?:(?:password|passcode|passwd)\b["']?(?:\s*(?::|=|\bis\b)\s*|[ \t]*\r?\n[ \t]*)\S+|(?:パスワード|パスコード|暗証番号)["']?(?:\s*(?::|=|は)\s*|[ \t]*\r?\n[ \t]*)\S+))"),
        QString::fromUtf8(
            R"((?i)\b(?:otp|one[- ]time\s+(?:password|code)|verification[- ]+code)\b\s*(?::|=|\bis\b)?\s*[0-9]{4,8}\b|(?:確認コード|認証コード|ワンタイム(?:パスワード|コード))\s*(?::|=|は)?\s*[0-9]{4,8})"),
        QString::fromUtf8(
            R"((?i)\b(?:cvv|cvc|security[- ]+code)\b\s*(?::|=|\bis\b)?\s*[0-9]{3,4}\b|(?:セキュリティコード)\s*(?::|=|は)?\s*[0-9]{3,4})"),
        QString::fromUtf8(
            R"((?i)\b(?:pin|personal identification number)\b\s*(?::|=|\bis\b)?\s*[0-9]{4,8}\b|暗証番号\s*(?::|=|は)?\s*[0-9]{4,8})"),
        lineStart + exportPrefix + QStringLiteral(R"(["']?)") + keyName + separator + value,
        QStringLiteral(R"((?im)^[ \t]*set[ \t]+")") + keyName +
            QStringLiteral(R"(=(?:[^"\\\r\n]|\\.){6,}"[ \t]*$)"),
        QStringLiteral(R"((?im)^[ \t]*setx[ \t]+["']?)") + keyName + QStringLiteral(R"(["']?[ \t]+)") + value,
        QStringLiteral(R"((?i)\bauthorization\s*:\s*(?:basic|bearer|token|api[-_]?key)\s+\S{4,})"),
        QStringLiteral(R"((?i)\bbearer\s+[A-Za-z0-9._~+/=-]{8,})"),
        QStringLiteral(R"(\b(?:sk-[A-Za-z0-9_-]{8,}|ghp_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,})\b)"),
        // Private keys in PEM armour (RSA, EC, OpenSSH, PKCS #8 and the rest).
        QStringLiteral(R"(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY( BLOCK)?-----)"),
    };
}

// Compiled once; ICU patterns may be shared by threads, each match has its own matcher.
const std::vector<std::unique_ptr<icu::RegexPattern>>& compiledPatterns() {
    static const auto compiled = [] {
        std::vector<std::unique_ptr<icu::RegexPattern>> list;
        for (const QString& pattern : patterns()) {
            if (auto expression = IcuRegex::compile(pattern)) {
                list.push_back(std::move(expression));
            }
        }
        return list;
    }();
    return compiled;
}

// Shows nothing where it stands: a format character, any other default-ignorable code point
// (variation selectors, the combining grapheme joiner, the Hangul fillers, ...) or NUL.
bool showsNothing(char32_t scalar) {
    return scalar == 0 || QChar::category(scalar) == QChar::Other_Format ||
           u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool flagsInAnyForm(const QString& text) {
    if (SensitiveTextScreen::containsSensitiveData(text)) {
        return true;
    }
    for (const auto invisibles :
         {SensitiveTextScreen::Invisibles::removed, SensitiveTextScreen::Invisibles::spaced}) {
        const QString revealed = SensitiveTextScreen::revealedForm(text, invisibles);
        if (revealed != text && SensitiveTextScreen::containsSensitiveData(revealed)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool SensitiveTextScreen::flags(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_KC);
    if (flagsInAnyForm(composed)) {
        return true;
    }
    if (!composed.contains(QChar(0))) {
        return false;
    }
    // A record after a NUL starts a line of its own, but never continues the record before
    // it: a list item "token" is no key whose value is the next file name.
    const QStringList records = composed.split(QChar(0), Qt::SkipEmptyParts);
    return std::any_of(records.cbegin(), records.cend(), flagsInAnyForm);
}

QString SensitiveTextScreen::revealedForm(const QString& text, Invisibles invisibles) {
    QString revealed;
    revealed.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t scalar =
            pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const qsizetype units = pair ? 2 : 1;
        if (showsNothing(scalar)) {
            if (invisibles == Invisibles::spaced) {
                revealed += QLatin1Char(' ');
            }
        } else if (QChar::category(scalar) == QChar::Number_DecimalDigit && QChar::digitValue(scalar) >= 0) {
            revealed += QLatin1Char(static_cast<char>('0' + QChar::digitValue(scalar)));
        } else {
            revealed += QStringView(text).mid(i, units);
        }
        i += units - 1;
    }
    return revealed;
}

bool SensitiveTextScreen::containsSensitiveData(const QString& text) {
    for (const auto& expression : compiledPatterns()) {
        // A text the screen could not search to its end is not cleared.
        if (IcuRegex::contains(*expression, text).value_or(true)) {
            return true;
        }
    }
    if (containsJWT(text)) {
        return true;
    }
    for (const QString& candidate : paymentCardCandidates(text)) {
        if (isLuhnValid(candidate)) {
            return true;
        }
    }
    return false;
}

bool SensitiveTextScreen::containsJWT(const QString& text) {
    static const std::unique_ptr<icu::RegexPattern> token = IcuRegex::compile(QStringLiteral(
        R"((?<![A-Za-z0-9_.-])([A-Za-z0-9_-]+)\.([A-Za-z0-9_-]+)\.([A-Za-z0-9_-]*)(?![A-Za-z0-9_.-]))"));
    bool found = false;
    const bool searched =
        IcuRegex::forEachMatch(*token, text, [&](const icu::RegexMatcher& matcher, qsizetype, qsizetype) {
            found = isBase64URLJSONObject(IcuRegex::captured(matcher, 1).value_or(QString())) &&
                    isBase64URLJSONObject(IcuRegex::captured(matcher, 2).value_or(QString()));
            return !found;
        });
    return found || !searched;
}

bool SensitiveTextScreen::isBase64URLJSONObject(const QString& part) {
    QString standard = part;
    standard.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    standard += QString((4 - standard.size() % 4) % 4, QLatin1Char('='));
    const auto decoded =
        QByteArray::fromBase64Encoding(standard.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

QStringList SensitiveTextScreen::paymentCardCandidates(const QString& text) {
    static const std::unique_ptr<icu::RegexPattern> card = IcuRegex::compile(QString::fromUtf8(
        R"((?<![0-9])(?<![0-9][ \t\-‐‑‒–—−])(?:[0-9][ \t\-‐‑‒–—−]?){12,18}[0-9](?![ \t\-‐‑‒–—−]?[0-9]))"));
    QStringList candidates;
    IcuRegex::forEachMatch(*card, text, [&](const icu::RegexMatcher&, qsizetype start, qsizetype end) {
        candidates.append(text.mid(start, end - start));
        return true;
    });
    return candidates;
}

bool SensitiveTextScreen::isLuhnValid(const QString& candidate) {
    QList<int> digits;
    for (const QChar character : candidate) {
        const int digit = character.digitValue();
        if (digit >= 0) {
            digits.append(digit);
        }
    }
    if (digits.size() < 13 || digits.size() > 19) {
        return false;
    }
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int digit = digits[digits.size() - 1 - i];
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9) {
                digit -= 9;
            }
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

} // namespace corvalo
