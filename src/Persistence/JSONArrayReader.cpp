#include "Persistence/JSONArrayReader.h"

#include "Persistence/JSONValueScan.h"
#include "Persistence/LenientArrayScan.h"
#include "Persistence/RecordLines.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <string_view>

namespace corvalo {

namespace {

// A document that does not start as an array: a JSON object (or another single value) is
// no list file; anything else is read as an array that lost its opening bracket.
bool isSingleObject(const FileBytes& bytes, qsizetype start) {
    const qsizetype first = afterWhitespace(bytes.data(), start, bytes.size());
    return first < bytes.size() && bytes.data()[first] == '{' &&
           QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size())).isObject();
}

// Whether the document from `start` is one whole array QJsonDocument takes: by the grammar,
// and by the text of its strings.
bool isWholeFrom(const FileBytes& bytes, qsizetype start) {
    const qsizetype bracket = afterWhitespace(bytes.data(), start, bytes.size());
    if (bracket >= bytes.size() || bytes.data()[bracket] != '[') {
        return false;
    }
    const JSONValueScan::Result scanned =
        JSONValueScan(bytes.data(), bytes.size()).scan(bracket, bytes.size(), false);
    return scanned.whole && afterWhitespace(bytes.data(), scanned.end, bytes.size()) == bytes.size() &&
           firstRefusedText(bytes.data(), bracket, scanned.end) < 0;
}

} // namespace

// QJsonDocument takes only an object or an array: any other value is parsed as the one
// element of an array. A byte that is no UTF-8 costs only itself: it reads as U+FFFD.
std::optional<QJsonValue> JSONArrayReader::parseElement(std::string_view raw) {
    const bool container = !raw.empty() && (raw.front() == '{' || raw.front() == '[');
    QByteArray json = container ? QByteArray::fromRawData(raw.data(), qsizetype(raw.size()))
                                : '[' + QByteArray(raw.data(), qsizetype(raw.size())) + ']';
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::IllegalUTF8String) {
        // Outside strings the grammar allows ASCII alone: only a string's text changes.
        json = QString::fromUtf8(json).toUtf8();
        document = QJsonDocument::fromJson(json, &error);
    }
    if (error.error != QJsonParseError::NoError || (!container && document.array().size() != 1)) {
        return std::nullopt;
    }
    return !container            ? document.array().at(0)
           : document.isObject() ? QJsonValue(document.object())
                                 : QJsonValue(document.array());
}

void ElementHandOff::handOn(qsizetype start, qsizetype end, QJsonValue value) {
    if (m_before && !m_before(start, end, value)) {
        m_stopped = true;
        return;
    }
    m_bytes.releaseBefore(start);
    if (!m_take(std::move(value), QByteArrayView(m_bytes.data() + start, end - start))) {
        m_stopped = true;
    }
}

bool ElementHandOff::isARecord(qsizetype start, qsizetype end, const QJsonValue& value) const {
    return !value.toObject().isEmpty() && (!m_recordTest || m_recordTest(start, end, value));
}

ElementHandOff::Offered ElementHandOff::offer(qsizetype start, qsizetype end, const RecordShape& shape) {
    std::optional<QJsonValue> value = parse(start, end);
    if (!value) {
        return Offered::unreadable;
    }
    if (!isARecord(start, end, *value) || (shape.isKnown() && !shape.fits(*value))) {
        return Offered::notARecord;
    }
    handOn(start, end, *std::move(value));
    return Offered::handedOn;
}

JSONArrayReader::Outcome JSONArrayReader::read(FileBytes& bytes, const Take& take) {
    // QJsonDocument skips a byte order mark.
    qsizetype start = 0;
    if (bytes.size() >= 3 && std::string_view(bytes.data(), 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    // Asked before anything is read: the bytes read through go back to the system.
    const bool whole = isWholeFrom(bytes, start);
    ReadAgainAllowance allowance(bytes.size());
    if (!whole) {
        if (QByteArray indentation = RecordLines::recordsIndentation(bytes, start); !indentation.isEmpty()) {
            return RecordLines(bytes, take, std::move(indentation), allowance).read(start) ? Outcome::notJSON
                                                                                           : Outcome::stopped;
        }
    }
    return isSingleObject(bytes, start) ? Outcome::notArray
                                        : LenientArrayScan(bytes, take, whole, allowance).read(start);
}

} // namespace corvalo
