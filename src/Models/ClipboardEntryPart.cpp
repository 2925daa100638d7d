#include "Models/ClipboardEntryPart.h"

#include "Models/CanonicalText.h"
#include "Models/ClipboardEntry.h"
#include "Models/ScreenshotEntry.h"
#include "Models/TextRules.h"

#include <QSet>
#include <QStringDecoder>

#include <unicode/uchar.h>

namespace corvalo {

namespace {

using Kind = ClipboardEntryPart::Kind;
using Candidates = std::array<QStringList, allCases<Kind>().size()>;

QStringList& candidatesOf(Candidates& candidates, Kind kind) {
    return candidates[static_cast<std::size_t>(kind)];
}

// Percent escapes decoded as UTF-8; absent when an escape is malformed or the bytes
// are not UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    const QByteArray encoded = text.toUtf8();
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '%') {
            bytes.append(encoded.at(i));
            continue;
        }
        if (i + 2 >= encoded.size() || !isxdigit(static_cast<unsigned char>(encoded.at(i + 1))) ||
            !isxdigit(static_cast<unsigned char>(encoded.at(i + 2)))) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(encoded.mid(i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

void collectDetectedValues(const std::optional<QString>& text, Candidates& into,
                           const TextDataDetector* detector) {
    if (!text || text->isEmpty() || !detector) {
        return;
    }
    const QString scanned = ClipboardEntryPart::scannedPrefix(*text);
    for (const TextDataMatch& match : detector->matches(scanned)) {
        if (match.start < 0 || match.length < 0 || match.start + match.length > scanned.size()) {
            continue;
        }
        const QString matched = scanned.mid(match.start, match.length);
        switch (match.type) {
        case TextDataMatch::Type::PostalAddress:
            candidatesOf(into, Kind::address).append(ClipboardEntryPart::addressLine(match.address, matched));
            break;
        case TextDataMatch::Type::PhoneNumber:
            candidatesOf(into, Kind::phone).append(matched.normalized(QString::NormalizationForm_KC));
            break;
        case TextDataMatch::Type::Link: {
            if (!match.url.isValid()) {
                break;
            }
            const QString scheme = match.url.scheme().toLower();
            if (scheme == QLatin1String("mailto")) {
                if (const auto address = ClipboardEntryPart::schemeSpecificValue(match.url)) {
                    candidatesOf(into, Kind::email).append(*address);
                }
            } else if (scheme == QLatin1String("tel")) {
                if (const auto number = ClipboardEntryPart::schemeSpecificValue(match.url)) {
                    candidatesOf(into, Kind::phone).append(number->normalized(QString::NormalizationForm_KC));
                }
            } else {
                // The text as written, not the address the detector made of it.
                candidatesOf(into, Kind::url).append(matched);
            }
            break;
        }
        }
    }
}

bool isWhiteSpaceScalar(char32_t scalar) {
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE);
}

} // namespace

QList<ClipboardEntryPart>
ClipboardEntryPart::derive(const std::optional<QString>& text, const std::optional<QString>& recognizedText,
                           const std::optional<ClipboardSourceContext>& sourceContext,
                           const std::optional<QList<DetectedBarcode>>& barcodes,
                           const TextDataDetector* detector) {
    Candidates candidates;
    if (barcodes) {
        for (const DetectedBarcode& barcode : *barcodes) {
            candidatesOf(candidates, Kind::barcode).append(barcode.payload);
        }
    }
    if (sourceContext && sourceContext->url()) {
        candidatesOf(candidates, Kind::sourceURL).append(*sourceContext->url());
    }
    if (sourceContext && sourceContext->title()) {
        candidatesOf(candidates, Kind::sourceTitle).append(*sourceContext->title());
    }
    collectDetectedValues(text, candidates, detector);
    collectDetectedValues(recognizedText, candidates, detector);

    QList<ClipboardEntryPart> parts;
    // One value is offered once, under the first kind that found it.
    QSet<QString> seen;
    for (const Kind kind : allCases<Kind>()) {
        const qsizetype limit = kind == Kind::barcode ? maximumBarcodeCount : maximumCountPerKind;
        qsizetype taken = 0;
        for (const QString& candidate : candidatesOf(candidates, kind)) {
            if (parts.size() >= maximumCount) {
                return parts;
            }
            if (taken >= limit) {
                break;
            }
            const QString value = text::trimmed(candidate);
            if (value.isEmpty() || value.toUtf8().size() > maximumValueUTF8Bytes) {
                continue;
            }
            const QString key = text::canonical(value);
            if (seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            parts.append(ClipboardEntryPart{kind, value});
            ++taken;
        }
    }
    return parts;
}

QList<ClipboardEntryPart> ClipboardEntryPart::derive(const ClipboardEntry& entry,
                                                     const TextDataDetector* detector) {
    return derive(entry.text ? std::optional<QString>(entry.text->toString()) : std::nullopt,
                  entry.recognizedText, entry.sourceContext, entry.detectedBarcodes, detector);
}

QList<ClipboardEntryPart> ClipboardEntryPart::derive(const ScreenshotEntry& screenshot,
                                                     const TextDataDetector* detector) {
    return derive(std::nullopt, screenshot.recognizedText, std::nullopt, screenshot.detectedBarcodes,
                  detector);
}

QString ClipboardEntryPart::scannedPrefix(const QString& text) {
    if (text.size() <= maximumScannedUTF16Length) {
        return text;
    }
    qsizetype lastWhiteSpace = -1;
    qsizetype index = 0;
    while (index < text.size()) {
        const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size() &&
                          text.at(index + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        if (index + width > maximumScannedUTF16Length) {
            return text.left(lastWhiteSpace >= 0 ? lastWhiteSpace : index);
        }
        const char32_t scalar = pair ? QChar::surrogateToUcs4(text.at(index), text.at(index + 1))
                                     : char32_t(text.at(index).unicode());
        if (isWhiteSpaceScalar(scalar)) {
            lastWhiteSpace = index;
        }
        index += width;
    }
    return text;
}

std::optional<QString> ClipboardEntryPart::schemeSpecificValue(const QUrl& url) {
    const QString absolute = url.toString(QUrl::FullyEncoded);
    const qsizetype colon = absolute.indexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    QString value = absolute.mid(colon + 1);
    const qsizetype query = value.indexOf(u'?');
    if (query >= 0) {
        value.truncate(query);
    }
    if (auto decoded = percentDecoded(value)) {
        value = std::move(*decoded);
    }
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

QString ClipboardEntryPart::singleLine(const QString& text) {
    QStringList words;
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Every character of the class lies in the BMP, so code units suffice.
        const bool separator = i == text.size() || text::isWhitespaceOrNewline(text.at(i).unicode());
        if (separator && wordStart >= 0) {
            words.append(text.mid(wordStart, i - wordStart));
            wordStart = -1;
        } else if (!separator && wordStart < 0) {
            wordStart = i;
        }
    }
    return words.join(u' ');
}

QString ClipboardEntryPart::addressLine(const PostalAddressComponents& components, const QString& matched) {
    QStringList lines;
    for (const std::optional<QString>* component :
         {&components.street, &components.city, &components.state, &components.zip, &components.country}) {
        if (*component) {
            const QString line = singleLine(**component);
            if (!line.isEmpty()) {
                lines.append(line);
            }
        }
    }
    if (!lines.isEmpty() && !containsJapaneseScript(matched)) {
        return lines.join(QStringLiteral(", "));
    }
    return singleLine(matched);
}

bool ClipboardEntryPart::containsJapaneseScript(const QString& text) {
    for (const char32_t scalar : text.toUcs4()) {
        if (u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_IDEOGRAPHIC) || scalar == U'\u3012' ||
            (scalar >= 0x3040 && scalar <= 0x30FF)) {
            return true;
        }
    }
    return false;
}

} // namespace corvalo
