#pragma once

#include "Models/Decoded.h"

#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace corvalo {

// An enumeration stored as text lists its cases once, in their canonical order,
// each with the raw value written to files. Specialise it beside the enumeration:
//
//   template <> struct RawValues<Fruit> {
//       static constexpr std::array cases{std::pair{Fruit::apple, "apple"}, std::pair{Fruit::pear, "pear"}};
//   };
template <typename Enum> struct RawValues;

template <typename Enum>
concept RawRepresentable = requires {
    RawValues<Enum>::cases;
};

// Every case, in the canonical order.
template <RawRepresentable Enum> constexpr auto allCases() {
    constexpr const auto& table = RawValues<Enum>::cases;
    std::array<Enum, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        cases[i] = table[i].first;
    }
    return cases;
}

template <RawRepresentable Enum> QString rawValue(Enum value) {
    for (const auto& [candidate, raw] : RawValues<Enum>::cases) {
        if (candidate == value) {
            return QString::fromLatin1(raw);
        }
    }
    return {};
}

// The case whose raw value equals the text exactly (letter case included).
template <RawRepresentable Enum> std::optional<Enum> fromRawValue(QStringView text) {
    for (const auto& [candidate, raw] : RawValues<Enum>::cases) {
        if (text == QLatin1String(raw)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A JSON string naming a case; anything else is refused.
template <RawRepresentable Enum> Decoded<Enum> decodeRawValue(const QJsonValue& value) {
    if (!value.isString()) {
        return decodeFailure(QStringLiteral("expected a string"));
    }
    if (const auto decoded = fromRawValue<Enum>(value.toString())) {
        return *decoded;
    }
    return decodeFailure(QStringLiteral("unknown value \"%1\"").arg(value.toString()));
}

} // namespace corvalo
