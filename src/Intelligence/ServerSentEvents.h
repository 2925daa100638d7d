#pragma once

#include <QByteArray>
#include <QList>

namespace corvalo {

// Splits a server-sent event stream into the data of its events as the bytes arrive:
// lines end in CR LF, LF or CR, a blank line ends an event, its data lines are joined
// with LF, comment lines (":") and other fields are skipped.
class ServerSentEventParser {
public:
    // The data of every event the new bytes complete, in order.
    QList<QByteArray> feed(const QByteArray& bytes);
    // At the end of the stream: the data of an event that was not closed by a blank line.
    QList<QByteArray> finish();

private:
    void takeLine(const QByteArray& line, QList<QByteArray>& events);

    QByteArray m_pending;
    QByteArray m_data;
    bool m_hasData = false;
    bool m_lastWasCarriageReturn = false;
};

} // namespace corvalo
