#include "Models/ContentHash.h"

namespace corvalo {

namespace {

int hexDigitValue(char16_t character) {
    if (character >= u'0' && character <= u'9') {
        return character - u'0';
    }
    if (character >= u'a' && character <= u'f') {
        return character - u'a' + 10;
    }
    return -1;
}

} // namespace

ContentHash::ContentHash(const QString& text) {
    Digest digest;
    if (text.size() != qsizetype(digest.size()) * 2) {
        m_value = text;
        return;
    }
    for (size_t index = 0; index < digest.size(); ++index) {
        const int high = hexDigitValue(text.at(qsizetype(index) * 2).unicode());
        const int low = hexDigitValue(text.at(qsizetype(index) * 2 + 1).unicode());
        if (high < 0 || low < 0) {
            m_value = text;
            return;
        }
        digest[index] = static_cast<unsigned char>(high * 16 + low);
    }
    m_value = digest;
}

QString ContentHash::toString() const {
    const auto* digest = std::get_if<Digest>(&m_value);
    if (!digest) {
        return std::get<QString>(m_value);
    }
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(qsizetype(digest->size()) * 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (const unsigned char byte : *digest) {
        *out++ = QChar(digits[byte >> 4]);
        *out++ = QChar(digits[byte & 0xf]);
    }
    return text;
}

bool ContentHash::isEmpty() const {
    const auto* text = std::get_if<QString>(&m_value);
    return text && text->isEmpty();
}

} // namespace corvalo
