#include "Platform/AtspiSourceContextReader.h"

#include "Platform/AccessibilityTrust.h"
#include "Platform/ApplicationWorkspace.h"
#include "Platform/AtspiBus.h"
#include "Platform/AtspiSourceAccessibility.h"
#include "Platform/ClipboardSourceContextReader.h"

#include <QCoreApplication>

namespace corvalo {

AtspiSourceContextReader::AtspiSourceContextReader(std::shared_ptr<AtspiBus> bus,
                                                   ApplicationWorkspace& workspace,
                                                   const AccessibilityTrust& trust)
    : m_bus(std::move(bus)), m_workspace(workspace), m_trust(trust) {}

std::optional<ClipboardSourceContext> AtspiSourceContextReader::read(qint32 processIdentifier,
                                                                     const QString& copiedText) const {
    if (processIdentifier < 1 || processIdentifier == qint32(QCoreApplication::applicationPid()) ||
        !m_trust.readsAccessibleContent()) {
        return std::nullopt;
    }
    const Deadline deadline(budget);
    const auto window = [&]() -> std::optional<SourceWindow> {
        const auto application = m_workspace.frontWindowOfProcess(processIdentifier);
        if (!application) {
            return std::nullopt;
        }
        return SourceWindow{application->windowTitle};
    };
    // A process may show more than one accessible application (toolkits side by side).
    for (const QString& service : m_bus->applicationServices(processIdentifier, deadline, callCap)) {
        AtspiSourceAccessibility application(*m_bus, service, window, deadline, callCap);
        if (auto context = ClipboardSourceContextReader::read(application, copiedText,
                                                              [&] { return !deadline.hasPassed(); })) {
            return context;
        }
    }
    return std::nullopt;
}

} // namespace corvalo
