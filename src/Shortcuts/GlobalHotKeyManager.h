#pragma once

#include "Models/ShortcutDescriptor.h"
#include "Shortcuts/HotKeyGrabbing.h"
#include "Shortcuts/HotKeyRegistrationStatus.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>

namespace corvalo {

using HotKeyHandler = std::function<void()>;
using HotKeyHandlers = std::map<ShortcutAction, HotKeyHandler>;

// The one place where the program holds system-wide hot keys: one per action that
// has a combination, each under a fixed identifier, and the action's handler run
// when it is pressed anywhere on the desktop. Main thread only.
class GlobalHotKeyManager : public QObject {
    Q_OBJECT

public:
    // The identifier of a probe; no action has it.
    static constexpr quint32 probeIdentifier = 0xFFFFFFFF;

    // The grabber must outlive the manager.
    explicit GlobalHotKeyManager(HotKeyGrabbing& grabber, QObject* parent = nullptr);
    // Releases every hot key, so no press can reach a manager that is gone.
    ~GlobalHotKeyManager() override;

    // Drops every earlier registration, then holds the given combinations. One status
    // per action with a combination. Of actions sharing a combination only the first
    // (in the actions' order) may hold it, the others are duplicates; reserved
    // combinations are never grabbed, and a refusal of one action leaves the others
    // registered.
    HotKeyStatuses registerHotKeys(const ShortcutMap& shortcuts, HotKeyHandlers handlers);

    // Whether the combination could be registered now: reserved, available, or a
    // conflict with its code. Holds nothing afterwards and leaves the registrations
    // as they are; it does not look for duplicates among the actions.
    HotKeyRegistrationStatus validate(const ShortcutDescriptor& combination);

    // Releases every hot key, stops listening for presses and forgets the handlers.
    void stop();

    // Super+Shift+3/4/5, Super+Space and Ctrl+Space: never taken, whatever holds them.
    static bool isReserved(const ShortcutDescriptor& combination);
    // 1 to 5 in the actions' order, the same at every registration.
    static quint32 identifier(ShortcutAction action);

    // The actions whose hot keys are held now.
    QList<ShortcutAction> registeredActions() const;

Q_SIGNALS:
    // A registered hot key was pressed (emitted before its handler runs).
    void hotKeyPressed(corvalo::ShortcutAction action);

private:
    qint32 startListeningIfNeeded();
    void perform(quint32 identifier);
    void unregisterAll();

    HotKeyGrabbing& m_grabber;
    bool m_listening = false;
    std::map<quint32, ShortcutAction> m_actionByIdentifier;
    HotKeyHandlers m_handlers;
};

} // namespace corvalo
