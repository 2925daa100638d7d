#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>

namespace corvalo::fuzz {

// Takes a fuzzer's bytes apart into the choices of a target (a number, a length, a
// piece) from the front; what is left is the payload. Past the end every choice is 0.
class FuzzInput {
public:
    explicit FuzzInput(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype remainingSize() const { return m_bytes.size() - m_at; }

    uint8_t byte() { return atEnd() ? 0 : static_cast<uint8_t>(m_bytes[m_at++]); }
    uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    // A number in [0, bound).
    int below(int bound) { return bound <= 0 ? 0 : word() % bound; }

    // The next `size` bytes, or fewer at the end.
    QByteArray take(qsizetype size) {
        const qsizetype taken = std::clamp<qsizetype>(size, 0, remainingSize());
        const QByteArray piece = m_bytes.sliced(m_at, taken).toByteArray();
        m_at += taken;
        return piece;
    }
    // A piece that ends at the next `separator` byte (which is skipped), or the rest.
    QByteArray takeUntil(char separator) {
        const qsizetype end = m_bytes.indexOf(separator, m_at);
        if (end < 0) {
            return rest();
        }
        const QByteArray piece = m_bytes.sliced(m_at, end - m_at).toByteArray();
        m_at = end + 1;
        return piece;
    }
    QByteArray rest() { return take(remainingSize()); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

} // namespace corvalo::fuzz
