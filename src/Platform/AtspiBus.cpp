#include "Platform/AtspiBus.h"

#include "Platform/X11Connection.h"

#include <QDBusObjectPath>
#include <QFileInfo>
#include <QMutexLocker>

#include <atspi/atspi-constants.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace corvalo {

namespace {

const QString registryService = QStringLiteral(ATSPI_DBUS_NAME_REGISTRY);
const QString rootPath = QStringLiteral(ATSPI_DBUS_PATH_ROOT);

// The address at-spi-bus-launcher leaves on the X root window, if it did.
std::optional<QString> addressOnRootWindow(const QByteArray& displayName) {
    const auto display = displayName.isEmpty() ? nullptr : X11Connection::open(displayName);
    if (!display) {
        return std::nullopt;
    }
    const xcb_atom_t name = display->atom("AT_SPI_BUS", true);
    if (name == XCB_NONE) {
        return std::nullopt;
    }
    const XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        display->get(),
        xcb_get_property(display->get(), false, display->root(), name, XCB_ATOM_STRING, 0, 4096), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) <= 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(property.get())),
                             xcb_get_property_value_length(property.get()));
}

// The session bus's address, only when one is running: asking libdbus without an
// address would start one (autolaunch).
std::optional<QString> sessionBusAddress() {
    const QString fromEnvironment = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtimeFolder + QStringLiteral("/bus");
    if (!runtimeFolder.isEmpty() && QFileInfo(socket).exists()) {
        return QStringLiteral("unix:path=") + socket;
    }
    return std::nullopt;
}

} // namespace

AccessibleElement readAccessibleElement(const QDBusArgument& structure) {
    AccessibleElement element;
    QDBusObjectPath path;
    structure.beginStructure();
    structure >> element.service >> path;
    structure.endStructure();
    element.path = path.path();
    return element;
}

QList<AccessibleElement> readAccessibleElements(const QDBusArgument& array) {
    QList<AccessibleElement> elements;
    array.beginArray();
    while (!array.atEnd()) {
        elements.append(readAccessibleElement(array));
    }
    array.endArray();
    return elements;
}

std::chrono::milliseconds Deadline::callTimeout(std::chrono::milliseconds cap) const {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now());
    return std::clamp(remaining, std::chrono::milliseconds(0), cap);
}

AtspiBus::AtspiBus(QByteArray displayName) : m_displayName(std::move(displayName)) {}

AtspiBus::~AtspiBus() {
    forgetConnection();
}

void AtspiBus::forgetConnection() {
    if (m_connectionName) {
        QDBusConnection::disconnectFromBus(*m_connectionName);
        m_connectionName.reset();
    }
}

std::optional<QString> AtspiBus::findAddress(std::chrono::milliseconds timeout) {
    const QString fromEnvironment = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    if (auto address = addressOnRootWindow(m_displayName)) {
        return address;
    }
    const auto sessionAddress = sessionBusAddress();
    if (!sessionAddress) {
        return std::nullopt;
    }
    const QString sessionName = QStringLiteral("corvalo-session-%1").arg(quintptr(this));
    std::optional<QString> address;
    {
        QDBusConnection session = QDBusConnection::connectToBus(*sessionAddress, sessionName);
        if (session.isConnected()) {
            const QDBusMessage reply =
                session.call(QDBusMessage::createMethodCall(
                                 QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                 QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                             QDBus::Block, int(timeout.count()));
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const QString found = reply.arguments().first().toString();
                if (!found.isEmpty()) {
                    address = found;
                }
            }
        }
    }
    QDBusConnection::disconnectFromBus(sessionName);
    return address;
}

std::optional<QDBusConnection> AtspiBus::connection(std::chrono::milliseconds timeout) {
    QMutexLocker lock(&m_mutex);
    if (m_connectionName) {
        QDBusConnection existing(*m_connectionName);
        if (existing.isConnected()) {
            return existing;
        }
        forgetConnection();
    }
    const auto address = findAddress(timeout);
    if (!address) {
        return std::nullopt;
    }
    const QString name = QStringLiteral("corvalo-atspi-%1-%2").arg(quintptr(this)).arg(++m_connectionSerial);
    QDBusConnection bus = QDBusConnection::connectToBus(*address, name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    m_connectionName = name;
    return bus;
}

bool AtspiBus::answers(std::chrono::milliseconds timeout) {
    return call(registryService, rootPath, QStringLiteral("org.freedesktop.DBus.Peer"),
                QStringLiteral("Ping"), {}, timeout)
        .has_value();
}

std::optional<QDBusMessage> AtspiBus::call(const QString& service, const QString& path,
                                           const QString& interface, const QString& method,
                                           const QVariantList& arguments, std::chrono::milliseconds timeout) {
    if (timeout.count() <= 0) {
        return std::nullopt;
    }
    const auto bus = connection(timeout);
    if (!bus) {
        return std::nullopt;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus->call(message, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::nullopt;
    }
    return reply;
}

QStringList AtspiBus::applicationServices(qint32 processIdentifier, const Deadline& deadline,
                                          std::chrono::milliseconds callCap) {
    const auto children = call(registryService, rootPath, QStringLiteral(ATSPI_DBUS_INTERFACE_ACCESSIBLE),
                               QStringLiteral("GetChildren"), {}, deadline.callTimeout(callCap));
    if (!children || children->arguments().isEmpty()) {
        return {};
    }
    QStringList services;
    for (const AccessibleElement& application :
         readAccessibleElements(children->arguments().first().value<QDBusArgument>())) {
        services.append(application.service);
    }

    QStringList matching;
    for (const QString& service : services) {
        std::optional<qint32> process;
        {
            QMutexLocker lock(&m_mutex);
            if (m_processOfService.contains(service)) {
                process = m_processOfService.value(service);
            }
        }
        if (!process) {
            const auto reply =
                call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                     {service}, deadline.callTimeout(callCap));
            if (!reply || reply->arguments().isEmpty()) {
                continue;
            }
            process = qint32(reply->arguments().first().toUInt());
            QMutexLocker lock(&m_mutex);
            m_processOfService.insert(service, *process);
        }
        if (*process == processIdentifier) {
            matching.append(service);
        }
    }
    return matching;
}

} // namespace corvalo
