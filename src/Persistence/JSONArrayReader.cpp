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

// Whether the document from `start` is one whole array by the grammar.
bool isWholeFrom(const FileBytes& bytes, qsizetype start) {
    const qsizetype bracket = afterWhitespace(bytes.data(), start, bytes.size());
    if (bracket >= bytes.size() || bytes.data()[bracket] != '[') {
        return false;
    }
    const JSONValueScan::Result scanned = JSONValueScan(bytes.data(), bytes.size()).scan(bracket, bytes.size(), false);
    return scanned.whole && afterWhitespace(bytes.data(), scanned.end, bytes.size()) == bytes.size();
}

} // namespace

// QJsonDocument takes only an object or an array: any other value is parsed as the one
// element of an array.
std::optional<QJsonValue> JSONArrayReader::parseElement(std::string_view raw) {
    const bool container = !raw.empty() && (raw.front() == '{' || raw.front() == '[');
    const QByteArray json = container ? QByteArray::fromRawData(raw.data(), qsizetype(raw.size()))
                                      : '[' + QByteArray(raw.data(), qsizetype(raw.size())) + ']';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || (!container && document.array().size() != 1)) {
        return std::nullopt;
    }
    return !container            ? document.array().at(0)
           : document.isObject() ? QJsonValue(document.object())
                                 : QJsonValue(document.array());
}

void ElementHandOff::handOn(qsizetype start, qsizetype end, QJsonValue value) {
    m_bytes.releaseBefore(start);
    if (!m_take(std::move(value), QByteArrayView(m_bytes.data() + start, end - start))) {
        m_stopped = true;
    }
}

ElementHandOff::Offered ElementHandOff::offer(qsizetype start, qsizetype end, const RecordShape& shape) {
    std::optional<QJsonValue> value = parse(start, end);
    if (!value) {
        return Offered::unreadable;
    }
    if (value->toObject().isEmpty() || (shape.isKnown() && !shape.fits(*value))) {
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
    // A damaged history laid out as the program writes it is read by its record lines.
    if (!whole && RecordLines::isTheProgramsLayout(bytes, start)) {
        return RecordLines(bytes, take).read(start) ? Outcome::notJSON : Outcome::stopped;
    }
    return isSingleObject(bytes, start) ? Outcome::notArray : LenientArrayScan(bytes, take, whole).read(start);
}

} // namespace corvalo
