#include "Models/RecordText.h"

#include <QStringView>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace corvalo {

namespace {

// Qt's conversion is vectorised, as the check below is.
QByteArray asciiBytes(QStringView text) {
    return text.toLatin1();
}

} // namespace

bool isAllASCII(QStringView text) noexcept {
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = 0;
#ifdef __SSE2__
    // 32 units a step, their bits gathered before one test: whether any unit has a bit
    // at or above 0x80.
    const __m128i high = _mm_set1_epi16(qint16(0xFF80));
    for (; at + 32 <= size; at += 32) {
        const auto* in = reinterpret_cast<const __m128i*>(units + at);
        const __m128i gathered = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(in), _mm_loadu_si128(in + 1)),
                                              _mm_or_si128(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3)));
        const __m128i outside = _mm_and_si128(gathered, high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) {
            return false;
        }
    }
#endif
    char16_t gathered = 0;
    for (; at < size; ++at) {
        gathered |= units[at];
    }
    return gathered < 0x80;
}

RecordText::RecordText(const QString& text) {
    if (isAllASCII(text)) {
        m_value = asciiBytes(text);
    } else {
        m_value = text;
    }
}

RecordText::RecordText(QStringView text) {
    if (isAllASCII(text)) {
        m_value = asciiBytes(text);
    } else {
        m_value = text.toString();
    }
}

RecordText RecordText::fromCheckedASCII(QByteArray&& ascii) {
    RecordText text;
    text.m_value = std::move(ascii);
    return text;
}

QString RecordText::toString() const {
    if (const auto* ascii = std::get_if<QByteArray>(&m_value)) {
        return QString::fromLatin1(*ascii);
    }
    return std::get<QString>(m_value);
}

QByteArray RecordText::toUtf8() const {
    if (const auto* ascii = std::get_if<QByteArray>(&m_value)) {
        return *ascii;
    }
    return std::get<QString>(m_value).toUtf8();
}

qsizetype RecordText::size() const {
    return std::visit([](const auto& value) { return value.size(); }, m_value);
}

QChar RecordText::at(qsizetype position) const {
    if (const auto* ascii = std::get_if<QByteArray>(&m_value)) {
        return QLatin1Char(ascii->at(position));
    }
    return std::get<QString>(m_value).at(position);
}

QString RecordText::mid(qsizetype position, qsizetype length) const {
    if (const auto* ascii = std::get_if<QByteArray>(&m_value)) {
        return QString::fromLatin1(QLatin1StringView(*ascii).mid(position, length));
    }
    return std::get<QString>(m_value).mid(position, length);
}

QByteArrayView RecordText::ascii() const {
    const auto* ascii = std::get_if<QByteArray>(&m_value);
    return ascii ? QByteArrayView(*ascii) : QByteArrayView();
}

QByteArray RecordText::sharedASCII() const {
    const auto* ascii = std::get_if<QByteArray>(&m_value);
    return ascii ? *ascii : QByteArray();
}

QStringView RecordText::utf16() const {
    const auto* text = std::get_if<QString>(&m_value);
    return text ? QStringView(*text) : QStringView();
}

bool operator==(const RecordText& lhs, const QString& rhs) {
    if (const auto* ascii = std::get_if<QByteArray>(&lhs.m_value)) {
        return QLatin1StringView(*ascii) == rhs;
    }
    return std::get<QString>(lhs.m_value) == rhs;
}

} // namespace corvalo
