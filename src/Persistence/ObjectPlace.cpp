#include "Persistence/ObjectPlace.h"

#include "Persistence/JSONArrayReader.h"

#include <QByteArrayView>

namespace corvalo {

ObjectPlace::ObjectPlace(const char* data, qsizetype size)
    : m_data(data), m_size(size), m_lastByte(lastBefore(size)) {}

qsizetype ObjectPlace::skipWhitespace(qsizetype position) const {
    return afterWhitespace(m_data, position, m_size);
}

qsizetype ObjectPlace::lastBefore(qsizetype position) const {
    while (position > 0 && isWhitespace(m_data[position - 1])) {
        --position;
    }
    return position - 1;
}

qsizetype ObjectPlace::nextAfterComma(qsizetype end) const {
    qsizetype at = skipWhitespace(end);
    if (at >= m_size || m_data[at] != ',') {
        return -1;
    }
    at = skipWhitespace(at + 1);
    return at < m_size && m_data[at] == '{' ? at : -1;
}

bool ObjectPlace::followsAValuesRemains(qsizetype start) const {
    const qsizetype before = lastBefore(start);
    return before >= 0 && !QByteArrayView("[]{},:").contains(m_data[before]);
}

bool ObjectPlace::isAMembersOwn(qsizetype start, qsizetype end, bool afterText) const {
    qsizetype before = afterText ? -1 : lastBefore(start);
    if (before >= 0 && m_data[before] == '[') {
        before = lastBefore(before);
    }
    if (before >= 0 && m_data[before] == ':') {
        return true;
    }
    qsizetype after = skipWhitespace(end);
    if (after >= m_lastByte || m_data[after] != ']') {
        return false;
    }
    after = skipWhitespace(after + 1);
    if (after < m_size && m_data[after] == '}') {
        return true;
    }
    if (after >= m_size || m_data[after] != ',') {
        return false;
    }
    after = skipWhitespace(after + 1);
    return after < m_size && m_data[after] == '"';
}

} // namespace corvalo
