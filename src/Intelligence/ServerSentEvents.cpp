#include "Intelligence/ServerSentEvents.h"

#include <utility>

namespace corvalo {

ServerSentEventParser::ServerSentEventParser(qsizetype maxEventBytes) : m_maxEventBytes(maxEventBytes) {}

bool ServerSentEventParser::fits(qsizetype more) {
    if (m_pending.size() + m_data.size() + more <= m_maxEventBytes) {
        return true;
    }
    m_tooLong = true;
    m_pending = QByteArray();
    m_data = QByteArray();
    m_hasData = false;
    return false;
}

namespace {

constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");

} // namespace

QList<QByteArray> ServerSentEventParser::feed(const QByteArray& bytes) {
    if (!m_startRead) {
        // The stream may open with one byte-order mark, which belongs to no line. Its bytes
        // can come in pieces of their own, so they are held until the mark is whole or
        // turns out not to be one.
        m_start.append(bytes);
        if (m_start.size() < byteOrderMark.size() && byteOrderMark.startsWith(m_start)) {
            return {};
        }
        return feedLines(takeStart());
    }
    return feedLines(bytes);
}

QByteArray ServerSentEventParser::takeStart() {
    m_startRead = true;
    QByteArray start = std::exchange(m_start, QByteArray());
    if (start.startsWith(byteOrderMark)) {
        start.remove(0, byteOrderMark.size());
    }
    return start;
}

QList<QByteArray> ServerSentEventParser::feedLines(const QByteArray& bytes) {
    QList<QByteArray> events;
    qsizetype at = 0;
    while (at < bytes.size() && !m_tooLong) {
        if (m_lastWasCarriageReturn && bytes.at(at) == '\n') {
            // The LF of a CR LF pair: the line already ended at the CR.
            m_lastWasCarriageReturn = false;
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n') {
            ++end;
        }
        if (!fits(end - at)) {
            break;
        }
        m_pending.append(bytes.constData() + at, end - at);
        if (end == bytes.size()) {
            m_lastWasCarriageReturn = false;
            break;
        }
        m_lastWasCarriageReturn = bytes.at(end) == '\r';
        takeLine(m_pending, events);
        m_pending.clear();
        at = end + 1;
    }
    return events;
}

QList<QByteArray> ServerSentEventParser::finish() {
    QList<QByteArray> events = m_startRead ? QList<QByteArray>() : feedLines(takeStart());
    if (m_tooLong) {
        return events;
    }
    if (!m_pending.isEmpty()) {
        takeLine(m_pending, events);
        m_pending.clear();
    }
    takeLine(QByteArray(), events);
    return events;
}

void ServerSentEventParser::takeLine(const QByteArray& line, QList<QByteArray>& events) {
    if (line.isEmpty()) {
        if (m_hasData) {
            events.append(m_data);
        }
        m_data.clear();
        m_hasData = false;
        return;
    }
    if (line.startsWith(':')) {
        return;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArray field = colon < 0 ? line : line.left(colon);
    if (field != "data") {
        return;
    }
    QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
    if (value.startsWith(' ')) {
        value.remove(0, 1);
    }
    if (m_hasData) {
        m_data.append('\n');
    }
    m_data.append(value);
    m_hasData = true;
}

} // namespace corvalo
