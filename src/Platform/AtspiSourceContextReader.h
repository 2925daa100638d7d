#pragma once

#include "Models/ClipboardSourceContext.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvalo {

class AccessibilityTrust;
class ApplicationWorkspace;
class AtspiBus;

// Where a text copied in another process came from: the title of the process's window
// (from the window manager) and, where its accessibility tree has one, the address of
// its document, accepted only as ClipboardSourceContextReader accepts them. Reads only
// while accessible content can be read (AccessibilityTrust), within a budget of 0.25 s, each accessibility
// call waiting at most 40 ms; without an accessibility bus it answers nothing at once. Meant for a background
// thread, and safe to call from several at once.
class AtspiSourceContextReader {
public:
    AtspiSourceContextReader(std::shared_ptr<AtspiBus> bus, ApplicationWorkspace& workspace,
                             const AccessibilityTrust& trust);

    std::optional<ClipboardSourceContext> read(qint32 processIdentifier, const QString& copiedText) const;
    std::optional<ClipboardSourceContext> operator()(qint32 processIdentifier,
                                                     const QString& copiedText) const {
        return read(processIdentifier, copiedText);
    }

    static constexpr std::chrono::milliseconds budget{250};
    static constexpr std::chrono::milliseconds callCap{40};

private:
    std::shared_ptr<AtspiBus> m_bus;
    ApplicationWorkspace& m_workspace;
    const AccessibilityTrust& m_trust;
};

} // namespace corvalo
