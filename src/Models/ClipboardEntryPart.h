#pragma once

#include "Models/ClipboardSourceContext.h"
#include "Models/DetectedBarcode.h"
#include "Models/RawValue.h"
#include "Platform/TextDataDetector.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <utility>

namespace corvalo {

struct ClipboardEntry;
struct ScreenshotEntry;

// One copyable piece of a library item: a barcode's payload, the address or title of
// the page a text came from, or a link, e-mail address, phone number or postal address
// written in its text or recognised in its image. Derived on demand, never stored.
struct ClipboardEntryPart {
    // In the order the parts of an item are listed.
    enum class Kind { barcode, sourceURL, sourceTitle, url, email, phone, address };

    static constexpr qsizetype maximumCount = 20;
    static constexpr qsizetype maximumBarcodeCount = 10;
    static constexpr qsizetype maximumCountPerKind = 20;
    static constexpr qsizetype maximumValueUTF8Bytes = 2048;
    // The most of each text the detector sees, so a huge copy costs bounded time.
    static constexpr qsizetype maximumScannedUTF16Length = 100000;

    Kind kind = Kind::barcode;
    QString value; // trimmed, 1 to 2048 UTF-8 bytes

    friend bool operator==(const ClipboardEntryPart&, const ClipboardEntryPart&) = default;

    // The parts of an item in kind order, at most 20 (at most 10 barcodes, 20 of any
    // other kind), each value trimmed and offered once whatever its kind. Within a kind
    // the text's findings come before the recognised text's. Pure apart from the
    // detector, so it may run on any thread; without a detector only barcode and
    // source-context parts are found.
    static QList<ClipboardEntryPart> derive(const std::optional<QString>& text,
                                            const std::optional<QString>& recognizedText,
                                            const std::optional<ClipboardSourceContext>& sourceContext,
                                            const std::optional<QList<DetectedBarcode>>& barcodes,
                                            const TextDataDetector* detector = TextDataDetector::shared());
    // A clipboard record: its text, recognised text, source context and barcodes.
    static QList<ClipboardEntryPart> derive(const ClipboardEntry& entry,
                                            const TextDataDetector* detector = TextDataDetector::shared());
    // A screenshot: its recognised text and barcodes only.
    static QList<ClipboardEntryPart> derive(const ScreenshotEntry& screenshot,
                                            const TextDataDetector* detector = TextDataDetector::shared());

    // The stretch of a text the detector is given: all of it when it fits in 100000
    // UTF-16 units, else cut before the last white space within the limit, or at the
    // limit when there is none (never inside a surrogate pair).
    static QString scannedPrefix(const QString& text);
    // What follows the scheme of a "mailto:" or "tel:" address, without its query,
    // percent escapes decoded (kept as written when they do not decode); absent when empty.
    static std::optional<QString> schemeSpecificValue(const QUrl& url);
    // A detected postal address on one line: its components joined with ", ", or the
    // matched text itself when it has none or is written in Japanese (which keeps its
    // own order).
    static QString addressLine(const PostalAddressComponents& components, const QString& matched);
    // The words of a text joined by single spaces.
    static QString singleLine(const QString& text);
    // Ideographs, hiragana, katakana or the postal mark "〒".
    static bool containsJapaneseScript(const QString& text);
};

template <> struct RawValues<ClipboardEntryPart::Kind> {
    static constexpr std::array cases{std::pair{ClipboardEntryPart::Kind::barcode, "barcode"},
                                      std::pair{ClipboardEntryPart::Kind::sourceURL, "sourceURL"},
                                      std::pair{ClipboardEntryPart::Kind::sourceTitle, "sourceTitle"},
                                      std::pair{ClipboardEntryPart::Kind::url, "url"},
                                      std::pair{ClipboardEntryPart::Kind::email, "email"},
                                      std::pair{ClipboardEntryPart::Kind::phone, "phone"},
                                      std::pair{ClipboardEntryPart::Kind::address, "address"}};
};

inline size_t qHash(const ClipboardEntryPart& part, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(part.kind), part.value);
}

} // namespace corvalo
