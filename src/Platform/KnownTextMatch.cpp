#include "Platform/KnownTextMatch.h"

#include <cstring>
#include <utility>

namespace corvalo {

namespace {

// The text is encoded this many UTF-16 units at a time.
constexpr qsizetype sliceLength = qsizetype{1} << 16;

} // namespace

KnownTextMatch::KnownTextMatch(QString text, qint64 utf8Bytes)
    : m_text(std::move(text)), m_utf8Bytes(utf8Bytes) {
    // Texts no transfer decodes to are not followed.
    if (m_text.startsWith(QChar(0xfeff)) || m_text.endsWith(QChar(0)) ||
        (!m_text.isEmpty() && std::as_const(m_text).back().isHighSurrogate())) {
        diverge();
    }
}

std::unique_ptr<KnownTextMatch> KnownTextMatch::startedBy(QList<KnownTextCandidate> candidates,
                                                          QByteArrayView firstPiece) {
    for (KnownTextCandidate& candidate : candidates) {
        auto match = std::make_unique<KnownTextMatch>(std::move(candidate.text), candidate.utf8Bytes);
        // A text the piece does not begin is let go of without rebuilding anything.
        if (match->m_matching && match->fits(firstPiece) && match->matchesNext(firstPiece)) {
            match->m_received = firstPiece.size();
            return match;
        }
    }
    return nullptr;
}

void KnownTextMatch::append(QByteArrayView piece) {
    if (m_matching && (!fits(piece) || !matchesNext(piece))) {
        diverge();
    }
    if (!m_matching) {
        m_bytes.append(piece);
    }
    m_received += piece.size();
}

bool KnownTextMatch::fits(QByteArrayView piece) const {
    return m_utf8Bytes < 0 || m_received + piece.size() <= m_utf8Bytes;
}

bool KnownTextMatch::matchesNext(QByteArrayView piece) {
    while (!piece.isEmpty()) {
        if (m_compared == m_encoded.size()) {
            if (m_encodedUnits == m_text.size()) {
                return false;
            }
            m_encoded = m_encoder.encode(QStringView(m_text).mid(m_encodedUnits, sliceLength));
            m_encodedUnits = qMin(m_text.size(), m_encodedUnits + sliceLength);
            m_compared = 0;
            if (m_encoder.hasError()) {
                return false;
            }
            continue;
        }
        const qsizetype length = qMin(piece.size(), m_encoded.size() - m_compared);
        if (std::memcmp(piece.data(), m_encoded.constData() + m_compared, size_t(length)) != 0) {
            return false;
        }
        m_compared += length;
        piece = piece.sliced(length);
    }
    return true;
}

void KnownTextMatch::diverge() {
    if (!m_matching) {
        return;
    }
    m_matching = false;
    // The same encoding in the same slices gives the same bytes.
    QStringEncoder encoder(QStringEncoder::Utf8);
    for (qsizetype start = 0; m_bytes.size() < m_received && start < m_text.size(); start += sliceLength) {
        m_bytes.append(encoder.encode(QStringView(m_text).mid(start, sliceLength)));
    }
    m_bytes.truncate(m_received);
    m_encoded = QByteArray();
    m_text = QString();
}

std::optional<QString> KnownTextMatch::matchedText() const {
    if (!m_matching || (m_utf8Bytes >= 0 && m_received != m_utf8Bytes) || m_encodedUnits != m_text.size() ||
        m_compared != m_encoded.size() || m_encoder.hasError()) {
        return std::nullopt;
    }
    return m_text;
}

QByteArray KnownTextMatch::takeBytes() {
    diverge();
    return std::move(m_bytes);
}

} // namespace corvalo
