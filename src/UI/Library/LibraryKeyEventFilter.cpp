#include "UI/Library/LibraryKeyEventFilter.h"

#include <QKeyEvent>

namespace corvalo {

LibraryKeyEventFilter::LibraryKeyEventFilter(ContextProvider context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {}

bool LibraryKeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    const std::optional<LibraryPanelCommand> command =
        libraryPanelCommand(LibraryKeyPress::fromEvent(keyEvent), m_context());
    if (!command) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claims the press before any shortcut; it comes back as a key press.
        event->accept();
        return true;
    }
    Q_EMIT commandTriggered(*command);
    return true;
}

} // namespace corvalo
