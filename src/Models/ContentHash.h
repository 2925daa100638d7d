#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <variant>

namespace corvalo {

// A record's content hash. The program writes lower-case hex SHA-256, which is kept as
// its 32 bytes instead of 64 UTF-16 characters on the heap; any other text (a record from
// a hand-edited file) is kept as written. It reads back as the same text either way, and
// two hashes are equal exactly when their texts are.
class ContentHash {
public:
    ContentHash() = default;
    ContentHash(const QString& text); // NOLINT(google-explicit-constructor): a hash is its text

    QString toString() const;
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)
    bool isEmpty() const;

    friend bool operator==(const ContentHash&, const ContentHash&) = default;
    friend bool operator==(const ContentHash& lhs, const QString& rhs) { return lhs == ContentHash(rhs); }

    friend size_t qHash(const ContentHash& hash, size_t seed = 0) {
        if (const auto* digest = std::get_if<Digest>(&hash.m_value)) {
            return qHashBits(digest->data(), digest->size(), seed);
        }
        return qHash(std::get<QString>(hash.m_value), seed);
    }

private:
    using Digest = std::array<unsigned char, 32>;
    // 33 bytes of data: a record keeps a small field in the padding after it.
    [[no_unique_address]] std::variant<QString, Digest> m_value;
};

} // namespace corvalo
