#include "Persistence/JSONArrayReader.h"

#include "Persistence/JSONValueScan.h"
#include "Persistence/LenientArrayScan.h"
#include "Persistence/RecordLines.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <optional>
#include <string_view>

namespace corvalo {

namespace {

namespace ondemand = simdjson::ondemand;

// An element the on-demand parser found, with its JSON.
struct Found {
    std::optional<QJsonValue> value;
    std::string_view raw;
};

Found parseFound(ondemand::value& element) {
    ondemand::json_type type;
    if (element.type().get(type)) {
        return {};
    }
    std::string_view raw;
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (element.get_object().get(object) || object.raw_json().get(raw)) {
            return {};
        }
        break;
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (element.get_array().get(array) || array.raw_json().get(raw)) {
            return {};
        }
        if (raw.find('{') != std::string_view::npos) {
            // Objects in an array where the records stand: its bracket may be a stray byte,
            // which only the end of the document tells. The lenient reading judges it.
            return {};
        }
        break;
    }
    default:
        raw = element.raw_json_token();
        break;
    }
    return {JSONArrayReader::parseElement(raw), raw};
}

// An object or array element parsed on its own. (QJsonDocument takes nothing else.)
std::optional<QJsonValue> parseContainer(std::string_view raw) {
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(raw.data(), qsizetype(raw.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// A number, string, true, false or null element, parsed as the one element of an array.
std::optional<QJsonValue> parseScalar(std::string_view raw) {
    QByteArray wrapped;
    wrapped.reserve(qsizetype(raw.size()) + 2);
    wrapped.append('[').append(raw.data(), qsizetype(raw.size())).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        return std::nullopt;
    }
    return document.array().at(0);
}

// A document that does not start as an array: a JSON object (or another single value) is
// no list file; anything else is read as an array that lost its opening bracket.
bool isSingleObject(const FileBytes& bytes, qsizetype start) {
    qsizetype first = start;
    while (first < bytes.size() && isWhitespace(bytes.data()[first])) {
        ++first;
    }
    if (first >= bytes.size() || bytes.data()[first] != '{') {
        return false;
    }
    return QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size())).isObject();
}

// Whether the bytes between two elements (or before the first, or after the last) are
// whitespace around exactly the given punctuation, in order. The on-demand parser does not
// check what it steps over between elements; a damaged document must never pass for whole.
bool isSeparator(std::string_view gap, std::string_view punctuation) {
    for (const char c : gap) {
        if (isWhitespace(c)) {
            continue;
        }
        if (punctuation.empty() || c != punctuation.front()) {
            return false;
        }
        punctuation.remove_prefix(1);
    }
    return punctuation.empty();
}

// Whether a comma or the array's end follows the element at `raw`: a number, string or
// literal is an element only there.
bool isFollowedBySeparator(const FileBytes& bytes, std::string_view raw) {
    const qsizetype at = afterWhitespace(bytes.data(), raw.data() + raw.size() - bytes.data(), bytes.size());
    return at < bytes.size() && (bytes.data()[at] == ',' || bytes.data()[at] == ']');
}

} // namespace

std::optional<QJsonValue> JSONArrayReader::parseElement(std::string_view raw) {
    return !raw.empty() && (raw.front() == '{' || raw.front() == '[') ? parseContainer(raw)
                                                                      : parseScalar(raw);
}

bool JSONArrayReader::isWholeFrom(const FileBytes& bytes, qsizetype position, Due due) {
    JSONValueScan scan(bytes.data(), bytes.size());
    position = afterWhitespace(bytes.data(), position, bytes.size());
    JSONValueScan::Result scanned{};
    if (due == Due::openingBracket) {
        if (position >= bytes.size() || bytes.data()[position] != '[') {
            return false;
        }
        scanned = scan.scan(position, bytes.size());
    } else {
        scanned = scan.scanArrayRest(position, bytes.size(), due == Due::element);
    }
    return scanned.whole && afterWhitespace(bytes.data(), scanned.end, bytes.size()) == bytes.size();
}

JSONArrayReader::Outcome JSONArrayReader::read(FileBytes& bytes, const Take& take) {
    // QJsonDocument skips a byte order mark; the on-demand parser leaves that to its caller.
    qsizetype start = 0;
    if (bytes.size() >= 3 && std::string_view(bytes.data(), 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    // Asked before anything is read: the bytes read through go back to the system.
    const bool programsLayout = RecordLines::isTheProgramsLayout(bytes, start);
    // Where the slower readings take over when the fast one stops: just after the last
    // element handed on, or at the start.
    qsizetype handedEnd = -1;
    RecordShape shape;
    // Indexes the whole document's structure first (a few bytes per bracket, comma, colon
    // and value), then parses nothing but what is asked for, in order. It is strict: it
    // refuses what QJsonDocument takes (a raw control character inside a string), and
    // a damaged document; the slower readings then go on from where it stopped, once its
    // index is given back.
    std::optional<ondemand::parser> parser(std::in_place);
    const auto readRest = [&] {
        parser.reset();
        const qsizetype from = handedEnd >= 0 ? handedEnd : start;
        if (programsLayout && !isWholeFrom(bytes, from, handedEnd >= 0 ? Due::separator : Due::openingBracket)) {
            return RecordLines(bytes, take).read(from) ? Outcome::notJSON : Outcome::stopped;
        }
        if (handedEnd >= 0) {
            return LenientArrayScan(bytes, take, shape).read(handedEnd, true);
        }
        return isSingleObject(bytes, start) ? Outcome::notArray : LenientArrayScan(bytes, take).read(start, false);
    };
    ondemand::document document;
    const auto input = simdjson::padded_string_view(bytes.data() + start, size_t(bytes.size() - start),
                                                    size_t(bytes.capacity() - start));
    if (parser->iterate(input).get(document)) {
        return readRest();
    }
    ondemand::json_type type;
    if (document.type().get(type)) {
        return readRest();
    }
    if (type != ondemand::json_type::array) {
        return readRest();
    }
    ondemand::array array;
    if (document.get_array().get(array)) {
        return readRest();
    }
    for (auto field : array) {
        ondemand::value element;
        if (field.get(element)) {
            return readRest();
        }
        // No reading looks back before the end of the last element handed on.
        if (handedEnd > 0) {
            bytes.releaseBefore(handedEnd);
        }
        Found found = parseFound(element);
        const char* const previousEnd = bytes.data() + (handedEnd < 0 ? start : handedEnd);
        if (!found.value || found.raw.data() < previousEnd ||
            !isSeparator(std::string_view(previousEnd, size_t(found.raw.data() - previousEnd)),
                         handedEnd < 0 ? "[" : ",")) {
            return readRest();
        }
        const bool isObject = found.raw.front() == '{';
        if (!isObject && found.raw.front() != '[' && !isFollowedBySeparator(bytes, found.raw)) {
            // What is left of a broken object ("name": value): the slower readings judge it.
            return readRest();
        }
        if (programsLayout && !RecordLines::standsOnRecordLines(bytes, found.raw.data() - bytes.data(),
                                                                 found.raw.data() + found.raw.size() - bytes.data())) {
            // Damage may make what a record holds look like the array's next elements: the
            // lines tell, unless the whole document is whole.
            return readRest();
        }
        shape.learn(*found.value);
        if (!take(*std::move(found.value), QByteArrayView(found.raw.data(), qsizetype(found.raw.size())))) {
            return Outcome::stopped;
        }
        handedEnd = found.raw.data() + found.raw.size() - bytes.data();
    }
    // Nothing but the end of the array after the last element (a stray bracket may have
    // ended it early).
    const qsizetype lastEnd = handedEnd < 0 ? start : handedEnd;
    if (!isSeparator(std::string_view(bytes.data() + lastEnd, size_t(bytes.size() - lastEnd)),
                     handedEnd < 0 ? "[]" : "]")) {
        return readRest();
    }
    return Outcome::read;
}

} // namespace corvalo
