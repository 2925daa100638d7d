#include "Persistence/JSONArrayReader.h"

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

std::optional<QJsonValue> parseElement(ondemand::value& element) {
    ondemand::json_type type;
    if (element.type().get(type)) {
        return std::nullopt;
    }
    std::string_view raw;
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (element.get_object().get(object) || object.raw_json().get(raw)) {
            return std::nullopt;
        }
        return parseContainer(raw);
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (element.get_array().get(array) || array.raw_json().get(raw)) {
            return std::nullopt;
        }
        return parseContainer(raw);
    }
    default:
        return parseScalar(element.raw_json_token());
    }
}

JSONArrayReader::Outcome notAnArray(const FileBytes& bytes) {
    // Rare (a list file is an array): whether it is JSON at all is left to the one parser.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return document.isObject() ? JSONArrayReader::Outcome::notArray : JSONArrayReader::Outcome::notJSON;
}

} // namespace

JSONArrayReader::Outcome JSONArrayReader::read(FileBytes& bytes,
                                               const std::function<bool(QJsonValue)>& take) {
    // QJsonDocument skips a byte order mark; the on-demand parser leaves that to its caller.
    qsizetype start = 0;
    if (bytes.size() >= 3 && std::string_view(bytes.data(), 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    // Indexes the whole document's structure first (a few bytes per bracket, comma, colon
    // and value), then parses nothing but what is asked for, in order.
    ondemand::parser parser;
    ondemand::document document;
    const auto input = simdjson::padded_string_view(bytes.data() + start, size_t(bytes.size() - start),
                                                    size_t(bytes.capacity() - start));
    if (parser.iterate(input).get(document)) {
        return Outcome::notJSON;
    }
    ondemand::json_type type;
    if (document.type().get(type)) {
        return Outcome::notJSON;
    }
    if (type != ondemand::json_type::array) {
        return notAnArray(bytes);
    }
    ondemand::array array;
    if (document.get_array().get(array)) {
        return Outcome::notJSON;
    }
    for (auto field : array) {
        ondemand::value element;
        if (field.get(element)) {
            return Outcome::notJSON;
        }
        // The parser never looks back before the element it is at.
        bytes.releaseBefore(element.raw_json_token().data() - bytes.data());
        auto value = parseElement(element);
        if (!value) {
            return Outcome::notJSON;
        }
        if (!take(*std::move(value))) {
            return Outcome::stopped;
        }
    }
    const char* rest = nullptr;
    if (!document.current_location().get(rest)) {
        return Outcome::notJSON; // something after the array
    }
    return Outcome::read;
}

} // namespace corvalo
