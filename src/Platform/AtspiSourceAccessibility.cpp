#include "Platform/AtspiSourceAccessibility.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include <atspi/atspi-constants.h>

#include <algorithm>

namespace corvalo {

namespace {

// Walking the tree stops after this many elements whatever the deadline says, so that
// an application with a huge tree cannot keep the reader busy.
constexpr int maximumVisitedElements = 2000;
// Ancestors looked at for a document.
constexpr int maximumDocumentDepth = 64;

bool has(quint64 states, AtspiStateType state) {
    return (states >> state) & 1;
}

std::optional<AccessibleElement> elementOf(const QDBusArgument& structure) {
    const AccessibleElement element = readAccessibleElement(structure);
    if (element.service.isEmpty() || element.path == u"" ATSPI_DBUS_PATH_NULL) {
        return std::nullopt;
    }
    return element;
}

} // namespace

AtspiSourceAccessibility::AtspiSourceAccessibility(AtspiBus& bus, QString service,
                                                   std::function<std::optional<SourceWindow>()> window,
                                                   const Deadline& deadline,
                                                   std::chrono::milliseconds callCap)
    : m_bus(bus), m_service(std::move(service)), m_window(std::move(window)), m_deadline(deadline),
      m_callCap(callCap) {}

std::optional<QDBusMessage> AtspiSourceAccessibility::call(const AccessibleElement& element,
                                                           const char* interface, const char* method,
                                                           const QVariantList& arguments) {
    if (m_deadline.hasPassed()) {
        return std::nullopt;
    }
    auto reply = m_bus.call(element.service, element.path, QString::fromLatin1(interface),
                            QString::fromLatin1(method), arguments, m_deadline.callTimeout(m_callCap));
    if (!reply || reply->arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply;
}

std::optional<quint64> AtspiSourceAccessibility::states(const AccessibleElement& element) {
    const auto reply = call(element, ATSPI_DBUS_INTERFACE_ACCESSIBLE, "GetState");
    if (!reply) {
        return std::nullopt;
    }
    QList<uint> words;
    reply->arguments().first().value<QDBusArgument>() >> words;
    if (words.size() != 2) {
        return std::nullopt;
    }
    return quint64(words.at(0)) | (quint64(words.at(1)) << 32);
}

QList<AccessibleElement> AtspiSourceAccessibility::children(const AccessibleElement& element) {
    const auto reply = call(element, ATSPI_DBUS_INTERFACE_ACCESSIBLE, "GetChildren");
    return reply ? readAccessibleElements(reply->arguments().first().value<QDBusArgument>())
                 : QList<AccessibleElement>();
}

std::optional<AccessibleElement> AtspiSourceAccessibility::parent(const AccessibleElement& element) {
    const auto reply = call(element, "org.freedesktop.DBus.Properties", "Get",
                            {QStringLiteral(ATSPI_DBUS_INTERFACE_ACCESSIBLE), QStringLiteral("Parent")});
    if (!reply) {
        return std::nullopt;
    }
    const QVariant value = reply->arguments().first().value<QDBusVariant>().variant();
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    return elementOf(value.value<QDBusArgument>());
}

QStringList AtspiSourceAccessibility::interfaces(const AccessibleElement& element) {
    const auto reply = call(element, ATSPI_DBUS_INTERFACE_ACCESSIBLE, "GetInterfaces");
    return reply ? reply->arguments().first().toStringList() : QStringList();
}

std::optional<AccessibleElement> AtspiSourceAccessibility::focusedElement() {
    const AccessibleElement root{m_service, QStringLiteral(ATSPI_DBUS_PATH_ROOT)};
    // The active window first: the focus is in it.
    QList<AccessibleElement> windows = children(root);
    std::stable_partition(windows.begin(), windows.end(), [&](const AccessibleElement& window) {
        const auto windowStates = states(window);
        return windowStates && has(*windowStates, ATSPI_STATE_ACTIVE);
    });
    QList<AccessibleElement> pending(windows.crbegin(), windows.crend());
    int visited = 0;
    while (!pending.isEmpty() && visited < maximumVisitedElements && !m_deadline.hasPassed()) {
        const AccessibleElement element = pending.takeLast();
        ++visited;
        const auto elementStates = states(element);
        if (!elementStates || !has(*elementStates, ATSPI_STATE_SHOWING)) {
            continue;
        }
        if (has(*elementStates, ATSPI_STATE_FOCUSED)) {
            return element;
        }
        if (has(*elementStates, ATSPI_STATE_MANAGES_DESCENDANTS)) {
            continue;
        }
        const QList<AccessibleElement> below = children(element);
        // Depth first, in the children's order.
        for (auto child = below.crbegin(); child != below.crend(); ++child) {
            pending.append(*child);
        }
    }
    return std::nullopt;
}

std::optional<QString> AtspiSourceAccessibility::selectedText(const AccessibleElement& element) {
    const auto count = call(element, ATSPI_DBUS_INTERFACE_TEXT, "GetNSelections");
    if (!count || count->arguments().first().toInt() < 1) {
        return std::nullopt;
    }
    const auto range = call(element, ATSPI_DBUS_INTERFACE_TEXT, "GetSelection", {0});
    if (!range || range->arguments().size() < 2) {
        return std::nullopt;
    }
    const int start = range->arguments().at(0).toInt();
    const int end = range->arguments().at(1).toInt();
    if (end <= start) {
        return std::nullopt;
    }
    const auto text = call(element, ATSPI_DBUS_INTERFACE_TEXT, "GetText", {start, end});
    if (!text) {
        return std::nullopt;
    }
    return text->arguments().first().toString();
}

std::optional<QString> AtspiSourceAccessibility::documentAddress(const AccessibleElement& element) {
    std::optional<AccessibleElement> current = element;
    for (int depth = 0; current && depth < maximumDocumentDepth && !m_deadline.hasPassed(); ++depth) {
        if (current->path == u"" ATSPI_DBUS_PATH_ROOT) {
            break; // the application itself is no document
        }
        if (interfaces(*current).contains(QStringLiteral(ATSPI_DBUS_INTERFACE_DOCUMENT))) {
            for (const char* attribute : {"DocURL", "URI", "URL"}) {
                const auto value = call(*current, ATSPI_DBUS_INTERFACE_DOCUMENT, "GetAttributeValue",
                                        {QString::fromLatin1(attribute)});
                if (value && !value->arguments().first().toString().isEmpty()) {
                    return value->arguments().first().toString();
                }
            }
            return std::nullopt;
        }
        current = parent(*current);
    }
    return std::nullopt;
}

std::optional<SourceWindow> AtspiSourceAccessibility::window() {
    if (m_deadline.hasPassed()) {
        return std::nullopt;
    }
    return m_window();
}

} // namespace corvalo
