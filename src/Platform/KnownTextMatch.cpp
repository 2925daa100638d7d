#include "Platform/KnownTextMatch.h"

#include <cstring>
#include <utility>

namespace corvalo {

namespace {

// The text is encoded this many UTF-16 units at a time.
constexpr qsizetype sliceLength = qsizetype{1} << 16;

} // namespace

KnownTextMatch::KnownTextMatch(RecordText text, qint64 utf8Bytes)
    : m_text(std::move(text)), m_utf8Bytes(utf8Bytes) {
    // Texts no transfer decodes to are not followed.
    if (!m_text.isEmpty() && (m_text.at(0) == QChar(0xfeff) || m_text.at(m_text.size() - 1) == QChar(0) ||
                              m_text.at(m_text.size() - 1).isHighSurrogate())) {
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
            m_encoded = encodedSlice(m_encodedUnits, m_encoder);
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
        m_bytes.append(encodedSlice(start, encoder));
    }
    m_bytes.truncate(m_received);
    m_encoded = QByteArray();
    m_text = RecordText();
}

QByteArray KnownTextMatch::encodedSlice(qsizetype start, QStringEncoder& encoder) const {
    const qsizetype length = qMin(sliceLength, m_text.size() - start);
    if (m_text.isASCII()) {
        // ASCII is its own UTF-8 form: the text's bytes are compared where they are.
        const QByteArrayView slice = m_text.ascii().sliced(start, length);
        return QByteArray::fromRawData(slice.data(), slice.size());
    }
    return encoder.encode(m_text.utf16().sliced(start, length));
}

std::optional<QString> KnownTextMatch::matchedText() const {
    if (!m_matching || (m_utf8Bytes >= 0 && m_received != m_utf8Bytes) || m_encodedUnits != m_text.size() ||
        m_compared != m_encoded.size() || m_encoder.hasError()) {
        return std::nullopt;
    }
    return m_text.toString();
}

QByteArray KnownTextMatch::takeBytes() {
    diverge();
    return std::move(m_bytes);
}

} // namespace corvalo
