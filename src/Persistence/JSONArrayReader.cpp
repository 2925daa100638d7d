#include "Persistence/JSONArrayReader.h"

#include "Persistence/JSONValueScan.h"
#include "Persistence/LenientArrayScan.h"

#include <QByteArray>
#include <QJsonDocument>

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

Found parseElement(ondemand::value& element) {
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
    return {LenientArrayScan::parseElement(raw), raw};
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

JSONArrayReader::Outcome JSONArrayReader::read(FileBytes& bytes, const Take& take) {
    // QJsonDocument skips a byte order mark; the on-demand parser leaves that to its caller.
    qsizetype start = 0;
    if (bytes.size() >= 3 && std::string_view(bytes.data(), 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    // Where the lenient reading takes over when the fast one stops: just after the last
    // element handed on, or at the start.
    qsizetype handedEnd = -1;
    // The records' indentation, from the first element handed on that starts its own line.
    std::optional<QByteArray> recordIndentation;
    RecordShape shape;
    const auto readRest = [&] {
        if (handedEnd >= 0) {
            return LenientArrayScan(bytes, take, recordIndentation, shape).read(handedEnd, true);
        }
        return isSingleObject(bytes, start) ? Outcome::notArray
                                            : LenientArrayScan(bytes, take).read(start, false);
    };
    // Indexes the whole document's structure first (a few bytes per bracket, comma, colon
    // and value), then parses nothing but what is asked for, in order. It is strict: it
    // refuses what QJsonDocument takes (a raw control character inside a string), and
    // a damaged document; the lenient reading then goes on from where it stopped.
    ondemand::parser parser;
    ondemand::document document;
    const auto input = simdjson::padded_string_view(bytes.data() + start, size_t(bytes.size() - start),
                                                    size_t(bytes.capacity() - start));
    if (parser.iterate(input).get(document)) {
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
        // Neither reading looks back before the end of the last element handed on.
        if (handedEnd > 0) {
            bytes.releaseBefore(handedEnd);
        }
        Found found = parseElement(element);
        const char* const previousEnd = bytes.data() + (handedEnd < 0 ? start : handedEnd);
        if (!found.value || found.raw.data() < previousEnd ||
            !isSeparator(std::string_view(previousEnd, size_t(found.raw.data() - previousEnd)),
                         handedEnd < 0 ? "[" : ",")) {
            return readRest();
        }
        const bool isObject = found.raw.front() == '{';
        if (!isObject && found.raw.front() != '[' && !isFollowedBySeparator(bytes, found.raw)) {
            // What is left of a broken object ("name": value): the lenient reading judges it.
            return readRest();
        }
        if (!recordIndentation && isObject) {
            recordIndentation =
                lineIndentation(bytes.data(), found.raw.data() - bytes.data(), previousEnd - bytes.data());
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
