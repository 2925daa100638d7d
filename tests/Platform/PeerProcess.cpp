#include "PeerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace corvalo::testing {

PeerProcess::PeerProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                         Errors errors) {
    if (errors == Errors::shown) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        m_process.setStandardErrorFile(QProcess::nullDevice());
    }
    m_process.start(program, arguments);
    m_process.waitForStarted();
    if (!input.isNull()) {
        m_process.write(input);
    }
    m_process.closeWriteChannel();
}

PeerProcess::~PeerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::optional<QString> PeerProcess::waitForLine(const QString& prefix, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (m_pending.contains('\n')) {
            const qsizetype end = m_pending.indexOf('\n');
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (line.startsWith(prefix)) {
                return line;
            }
        }
        const qint64 remaining = timeout.count() - clock.elapsed();
        if (remaining <= 0) {
            return std::nullopt;
        }
        if (!m_process.waitForReadyRead(int(std::min<qint64>(remaining, 100))) &&
            m_process.state() == QProcess::NotRunning) {
            m_pending += m_process.readAllStandardOutput();
            if (!m_pending.contains('\n')) {
                return std::nullopt;
            }
        }
        m_pending += m_process.readAllStandardOutput();
    }
}

bool PeerProcess::waitForExit(std::chrono::milliseconds timeout) {
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(int(timeout.count()));
}

std::optional<QByteArray> runToEnd(const QString& program, const QStringList& arguments,
                                   const QByteArray& input) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        return std::nullopt;
    }
    process.write(input);
    process.closeWriteChannel();
    // Keep the event loop turning: the program may be reading a selection this
    // process offers, and the answers leave from this thread.
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(10)) {
        QCoreApplication::processEvents();
        // Generous: on a loaded machine a short xdotool or xclip run has been seen to take
        // over ten seconds to be reaped; one that truly hangs still fails the test.
        if (clock.elapsed() > 30000) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void processEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace corvalo::testing
