#include "Clipboard/ClipboardContent.h"

#include "Platform/LargeBuffers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringEncoder>

#include <openssl/evp.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace corvalo {

namespace {

// Writes ASCII units as their bytes.
void narrowASCII(QStringView units, char* out) {
    qsizetype at = 0;
#ifdef __SSE2__
    const auto* in = reinterpret_cast<const __m128i*>(units.utf16());
    for (; at + 16 <= units.size(); at += 16, in += 2) {
        const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
    }
#endif
    for (; at < units.size(); ++at) {
        out[at] = char(units[at].unicode());
    }
}

// SHA-256 by the system's crypto library, which uses the processor's SHA instructions:
// a large copy is hashed several times faster than by QCryptographicHash, the fallback
// should the library have no context to give.
class SHA256 {
public:
    SHA256() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1) {
            m_context.reset();
        }
        if (!m_context) {
            m_fallback.emplace(QCryptographicHash::Sha256);
        }
    }

    void add(QByteArrayView bytes) {
        if (m_fallback) {
            m_fallback->addData(bytes);
        } else if (EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) != 1) {
            m_failed = true;
        }
    }

    // Lower-case hexadecimal; absent when the library failed on the way.
    std::optional<QString> hex() {
        QByteArray digest;
        if (m_fallback) {
            digest = m_fallback->result();
        } else {
            unsigned char bytes[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            if (m_failed || EVP_DigestFinal_ex(m_context.get(), bytes, &length) != 1) {
                return std::nullopt;
            }
            digest = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length));
        }
        return QString::fromLatin1(digest.toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
    std::optional<QCryptographicHash> m_fallback;
    bool m_failed = false;
};

} // namespace

QString ClipboardContent::hash(const QByteArray& bytes) {
    SHA256 digest;
    digest.add(bytes);
    if (auto hex = digest.hex()) {
        return *hex;
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

ClipboardContent::TextDigest ClipboardContent::textDigest(const QString& text) {
    // The UTF-8 form is made a piece at a time, never whole: a copy of tens of megabytes
    // is not held twice, and no piece ends inside a surrogate pair. While every piece is
    // ASCII, its UTF-8 form is written straight into the text's record form and hashed
    // from there.
    constexpr qsizetype pieceLength = qsizetype{1} << 20;
    SHA256 digest;
    qint64 utf8Bytes = 0;
    QByteArray ascii;
    bool isASCII = true;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype length = std::min(pieceLength, text.size() - start);
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate()) {
            --length;
        }
        const QStringView units = QStringView(text).sliced(start, length);
        if (isASCII && isAllASCII(units)) {
            if (ascii.isNull()) {
                ascii = QByteArray(text.size(), Qt::Uninitialized);
                LargeBuffers::mapAtOnce(ascii.data(), std::size_t(ascii.size()));
            }
            char* piece = ascii.data() + start;
            narrowASCII(units, piece);
            digest.add(QByteArrayView(piece, length));
            utf8Bytes += length;
        } else {
            if (isASCII) {
                isASCII = false;
                ascii = QByteArray();
            }
            const QByteArray piece = units.toUtf8();
            digest.add(piece);
            utf8Bytes += piece.size();
        }
        start += length;
    }
    RecordText recordText = isASCII ? RecordText::fromCheckedASCII(std::move(ascii)) : RecordText(text);
    if (auto hex = digest.hex()) {
        return {*hex, utf8Bytes, std::move(recordText)};
    }
    return {hash(text.toUtf8()), utf8Bytes, std::move(recordText)};
}

qint64 ClipboardContent::utf8Length(const RecordText& text) {
    if (text.isASCII()) {
        return text.size();
    }
    const QStringView units = text.utf16();
    qint64 bytes = 0;
    for (qsizetype index = 0; index < units.size(); ++index) {
        const char16_t unit = units[index].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (!QChar::isSurrogate(unit)) {
            bytes += 3;
        } else if (QChar::isHighSurrogate(unit) && index + 1 < units.size() &&
                   QChar::isLowSurrogate(units[index + 1].unicode())) {
            bytes += 4; // a pair is one character of four bytes
            ++index;
        } else {
            bytes += 1; // a lone surrogate is written as "?"
        }
    }
    return bytes;
}

bool ClipboardContent::isUTF8FormOf(QByteArrayView utf8, const QString& text) {
    // Every UTF-16 unit takes one to three bytes.
    if (utf8.size() < text.size() || utf8.size() > 3 * text.size()) {
        return false;
    }
    // The encoder would wait for the rest of a pair that the text's last unit begins.
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        return false;
    }
    constexpr qsizetype pieceLength = qsizetype{1} << 20;
    // The encoder carries a pair split between two pieces over, and counts lone surrogates.
    QStringEncoder encoder(QStringEncoder::Utf8);
    qsizetype compared = 0;
    for (qsizetype start = 0; start < text.size(); start += pieceLength) {
        const QByteArray piece = encoder.encode(QStringView(text).mid(start, pieceLength));
        if (encoder.hasError() || compared + piece.size() > utf8.size() ||
            std::memcmp(piece.constData(), utf8.data() + compared, size_t(piece.size())) != 0) {
            return false;
        }
        compared += piece.size();
    }
    return !encoder.hasError() && compared == utf8.size();
}

bool ClipboardContent::isUTF8FormOf(QByteArrayView utf8, const RecordText& text) {
    // ASCII is its own UTF-8 form.
    return text.isASCII() ? utf8 == text.ascii() : isUTF8FormOf(utf8, text.toString());
}

QString ClipboardContent::canonicalFilePayload(const QList<QUrl>& fileURLs) {
    QStringList paths;
    paths.reserve(fileURLs.size());
    for (const QUrl& url : fileURLs) {
        const QString path = url.path(QUrl::FullyDecoded);
        paths.append(path.isEmpty() ? path : QDir::cleanPath(path));
    }
    return paths.join(QChar(u'\0'));
}

bool ClipboardContent::hasSameOriginalPayload(const ClipboardEntry& lhs, const ClipboardEntry& rhs) {
    if (lhs.kind != rhs.kind) {
        return false;
    }
    switch (lhs.kind) {
    case ClipboardEntryKind::text:
        return lhs.text == rhs.text;
    case ClipboardEntryKind::image:
        return lhs.imageFilename == rhs.imageFilename;
    case ClipboardEntryKind::files:
        return canonicalFilePayload(lhs.fileURLs) == canonicalFilePayload(rhs.fileURLs);
    }
    return false;
}

} // namespace corvalo
