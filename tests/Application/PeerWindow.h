#pragma once

// Another application's window on the test's desktop (the window peer program), with its
// X window id once it says it is up.

#include "CorvaloProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace corvalo::testing {

class PeerWindow {
public:
    explicit PeerWindow(const QString& title, const QString& position = QStringLiteral("100,100")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(CORVALO_WINDOW_PEER),
                        {QStringLiteral("--title"), title, QStringLiteral("--position"), position});
        waitFor(
            [&] {
                m_process.waitForReadyRead(50);
                m_output += m_process.readAllStandardOutput();
                const qsizetype ready = m_output.indexOf("ready ");
                const qsizetype end = m_output.indexOf('\n', ready);
                if (ready >= 0 && end > ready) {
                    m_window = m_output.mid(ready + 6, end - ready - 6).toULongLong();
                }
                return m_window != 0;
            },
            30000);
    }
    ~PeerWindow() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    quint64 window() const { return m_window; }
    QString id() const { return QString::number(m_window); }

private:
    QProcess m_process;
    QByteArray m_output;
    quint64 m_window = 0;
};

} // namespace corvalo::testing
