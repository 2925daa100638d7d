#pragma once

// The test's clipboard owner in its series manner: one copy for each line written to it
// ("text TEXT", "image SEED", "files URL..."); see the peer for what it prints.

#include "CorvaloProcess.h"

#include <QByteArray>
#include <QProcess>

namespace corvalo::testing {

class SeriesClipboardOwner {
public:
    explicit SeriesClipboardOwner(const QString& peer) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(peer, {QStringLiteral("series")});
        m_process.waitForStarted();
    }
    ~SeriesClipboardOwner() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    SeriesClipboardOwner(const SeriesClipboardOwner&) = delete;
    SeriesClipboardOwner& operator=(const SeriesClipboardOwner&) = delete;

    // Makes copy `number` and waits until the owner holds it.
    bool copy(const QByteArray& line, long number) {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(5000);
        return waitForLine("copied " + QByteArray::number(number), 10000);
    }

    bool waitForLine(const QByteArray& wanted, int milliseconds) {
        return waitFor(
            [&] {
                m_process.waitForReadyRead(20);
                m_pending += m_process.readAllStandardOutput();
                for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                    const QByteArray line = m_pending.left(end);
                    m_pending.remove(0, end + 1);
                    if (line == wanted) {
                        return true;
                    }
                }
                return false;
            },
            milliseconds);
    }

private:
    QProcess m_process;
    QByteArray m_pending;
};

} // namespace corvalo::testing
