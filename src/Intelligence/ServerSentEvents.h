#pragma once

#include <QByteArray>
#include <QList>

namespace corvalo {

// Splits a server-sent event stream into the data of its events as the bytes arrive:
// lines end in CR LF, LF or CR, a blank line ends an event, its data lines are joined
// with LF, comment lines (":") and other fields are skipped. One byte-order mark at the
// start of the stream is dropped.
class ServerSentEventParser {
public:
    // An event (or a line) longer than maxEventBytes makes the stream too long: the
    // parser drops what it holds and reads nothing more.
    explicit ServerSentEventParser(qsizetype maxEventBytes);

    // The data of every event the new bytes complete, in order.
    QList<QByteArray> feed(const QByteArray& bytes);
    // At the end of the stream: the data of an event that was not closed by a blank line.
    QList<QByteArray> finish();
    bool isTooLong() const { return m_tooLong; }

private:
    QList<QByteArray> feedLines(const QByteArray& bytes);
    QByteArray takeStart();
    void takeLine(const QByteArray& line, QList<QByteArray>& events);
    bool fits(qsizetype more);

    qsizetype m_maxEventBytes;
    QByteArray m_pending;
    QByteArray m_data;
    bool m_hasData = false;
    bool m_lastWasCarriageReturn = false;
    bool m_tooLong = false;
    bool m_startRead = false; // whether the stream's first bytes have shown a byte-order mark or none
    QByteArray m_start;       // until then, the bytes of the stream so far
};

} // namespace corvalo
