#pragma once

#include "Models/Decoded.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <type_traits>
#include <utility>

namespace corvalo::json {

// A JSON array whose every element must decode; the first element that does not fails
// the whole array, its index prefixed to the reason. (The lenient reader that skips such
// elements is JSONFile::decodeLossyArray.)
template <typename Decoder>
auto decodeArray(const QJsonValue& value, Decoder decodeElement)
    -> Decoded<QList<std::decay_t<decltype(decodeElement(QJsonValue()).value())>>> {
    using Element = std::decay_t<decltype(decodeElement(QJsonValue()).value())>;
    if (!value.isArray()) {
        return decodeFailure(QStringLiteral("expected an array"));
    }
    const QJsonArray array = value.toArray();
    QList<Element> elements;
    elements.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        auto element = decodeElement(array.at(index));
        if (!element) {
            return element.error().at(QString::number(index));
        }
        elements.append(std::move(element).value());
    }
    return elements;
}

} // namespace corvalo::json
