#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace corvalo::testing {

// A program the test runs beside it as the other application (xclip, xdotool, a peer
// of the tests' own); ended when the test ends.
class PeerProcess {
public:
    enum class Errors { shown, hidden };

    PeerProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                Errors errors = Errors::shown);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line the program prints that starts with `prefix`, or nothing in time.
    std::optional<QString> waitForLine(const QString& prefix,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    QProcess m_process;
    QByteArray m_pending;
};

// Runs a program to its end and returns what it printed (nothing when it failed).
std::optional<QByteArray> runToEnd(const QString& program, const QStringList& arguments,
                                   const QByteArray& input = {});

// Lets the event loop run until `condition` holds; false when the time ran out.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Lets the event loop run for a while (for "nothing else happens" checks).
void processEventsFor(std::chrono::milliseconds duration);

} // namespace corvalo::testing
