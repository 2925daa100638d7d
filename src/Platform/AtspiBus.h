#pragma once

#include "Platform/ClipboardSourceContextReader.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <optional>

namespace corvalo {

// A point in time after which the accessibility layer asks nothing more.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds budget) : m_end(Clock::now() + budget) {}

    bool hasPassed() const { return Clock::now() >= m_end; }
    // The time one call may take: what is left, at most `cap`.
    std::chrono::milliseconds callTimeout(std::chrono::milliseconds cap) const;

private:
    Clock::time_point m_end;
};

// AT-SPI's object references on the bus: "(so)", the service and the object path, and
// arrays of them.
AccessibleElement readAccessibleElement(const QDBusArgument& structure);
QList<AccessibleElement> readAccessibleElements(const QDBusArgument& array);

// The AT-SPI accessibility bus, spoken to through QtDBus on a private connection: found
// through $AT_SPI_BUS_ADDRESS, the AT_SPI_BUS property of the X root window or the
// org.a11y.Bus service of the session bus (never by starting a session bus), connected
// at first use and again after it went away. Every call carries a time-out; the bus
// may be used from any thread.
//
// libatspi is not used: it dispatches its connections from the default GLib main
// context, which Qt's main thread runs, and so cannot serve a background thread safely;
// and it aborts the process when it finds no bus.
class AtspiBus {
public:
    // `displayName` names the X display whose root window may carry the bus address.
    explicit AtspiBus(QByteArray displayName);
    ~AtspiBus();
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    // Whether the bus is there and its registry answers, within `timeout`.
    bool answers(std::chrono::milliseconds timeout);

    // A method call; nothing when the bus or the callee did not answer with a reply.
    std::optional<QDBusMessage> call(const QString& service, const QString& path, const QString& interface,
                                     const QString& method, const QVariantList& arguments,
                                     std::chrono::milliseconds timeout);

    // The services of the applications the registry lists for a process.
    QStringList applicationServices(qint32 processIdentifier, const Deadline& deadline,
                                    std::chrono::milliseconds callCap);

private:
    std::optional<QDBusConnection> connection(std::chrono::milliseconds timeout);
    std::optional<QString> findAddress(std::chrono::milliseconds timeout);
    void forgetConnection();

    const QByteArray m_displayName;
    QMutex m_mutex;
    std::optional<QString> m_connectionName;
    int m_connectionSerial = 0;
    // Unique bus names are never handed out twice, so what a name's process is stays true.
    QHash<QString, qint32> m_processOfService;
};

} // namespace corvalo
