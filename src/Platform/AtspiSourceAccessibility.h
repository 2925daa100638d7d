#pragma once

#include "Platform/AtspiBus.h"
#include "Platform/ClipboardSourceContextReader.h"

#include <functional>

namespace corvalo {

// One application's accessibility tree on the AT-SPI bus, read within a deadline, each
// call waiting at most `callCap`:
// - the focused element: found by walking down from the application's active window
//   to the element whose state says FOCUSED (skipping what is not showing, and
//   containers that manage their own descendants);
// - its selected text: the Text interface's first selection;
// - the document address: the "DocURL" (else "URI", "URL") attribute of the nearest
//   element, the focused one or an ancestor, that has the Document interface;
// - the window: what `window` says (the window manager knows titles best).
class AtspiSourceAccessibility final : public SourceAccessibility {
public:
    AtspiSourceAccessibility(AtspiBus& bus, QString service,
                             std::function<std::optional<SourceWindow>()> window, const Deadline& deadline,
                             std::chrono::milliseconds callCap);

    std::optional<AccessibleElement> focusedElement() override;
    std::optional<QString> selectedText(const AccessibleElement& element) override;
    std::optional<QString> documentAddress(const AccessibleElement& element) override;
    std::optional<SourceWindow> window() override;

private:
    std::optional<QDBusMessage> call(const AccessibleElement& element, const char* interface,
                                     const char* method, const QVariantList& arguments = {});
    std::optional<quint64> states(const AccessibleElement& element);
    QList<AccessibleElement> children(const AccessibleElement& element);
    std::optional<AccessibleElement> parent(const AccessibleElement& element);
    QStringList interfaces(const AccessibleElement& element);

    AtspiBus& m_bus;
    const QString m_service;
    std::function<std::optional<SourceWindow>()> m_window;
    const Deadline& m_deadline;
    const std::chrono::milliseconds m_callCap;
};

} // namespace corvalo
