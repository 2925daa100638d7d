#include "Intelligence/ServerSentEvents.h"

namespace corvalo {

QList<QByteArray> ServerSentEventParser::feed(const QByteArray& bytes) {
    QList<QByteArray> events;
    for (const char byte : bytes) {
        if (byte == '\n' && m_lastWasCarriageReturn) {
            // The LF of a CR LF pair: the line already ended at the CR.
            m_lastWasCarriageReturn = false;
            continue;
        }
        m_lastWasCarriageReturn = byte == '\r';
        if (byte == '\r' || byte == '\n') {
            takeLine(m_pending, events);
            m_pending.clear();
        } else {
            m_pending.append(byte);
        }
    }
    return events;
}

QList<QByteArray> ServerSentEventParser::finish() {
    QList<QByteArray> events;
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
