#include "Models/RecordText.h"

#include <QStringView>

namespace corvalo {

namespace {

// Qt's own checks and conversion are vectorised: a copy of many megabytes is taken in a
// few milliseconds.
bool allASCII(QStringView text) {
    return QtPrivate::isAscii(text);
}

QByteArray asciiBytes(QStringView text) {
    return text.toLatin1();
}

} // namespace

RecordText::RecordText(const QString& text) {
    if (allASCII(text)) {
        m_value = asciiBytes(text);
    } else {
        m_value = text;
    }
}

RecordText::RecordText(QStringView text) {
    if (allASCII(text)) {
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
