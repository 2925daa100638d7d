#include "Shortcuts/GlobalHotKeyManager.h"

#include "Models/VirtualKeyCodes.h"

#include <QHash>

#include <array>

namespace corvalo {

namespace {

constexpr quint32 commandShift = ShortcutDescriptor::commandModifier | ShortcutDescriptor::shiftModifier;

// The desktop's own screenshot and launcher keys: the program refuses them outright.
constexpr std::array reservedCombinations{
    ShortcutDescriptor{code(VirtualKey::Digit3), commandShift},
    ShortcutDescriptor{code(VirtualKey::Digit4), commandShift},
    ShortcutDescriptor{code(VirtualKey::Digit5), commandShift},
    ShortcutDescriptor{code(VirtualKey::Space), ShortcutDescriptor::commandModifier},
    ShortcutDescriptor{code(VirtualKey::Space), ShortcutDescriptor::controlModifier},
};

} // namespace

GlobalHotKeyManager::GlobalHotKeyManager(HotKeyGrabbing& grabber, QObject* parent)
    : QObject(parent), m_grabber(grabber) {}

GlobalHotKeyManager::~GlobalHotKeyManager() {
    stop();
}

bool GlobalHotKeyManager::isReserved(const ShortcutDescriptor& combination) {
    for (const ShortcutDescriptor& reserved : reservedCombinations) {
        if (reserved == combination) {
            return true;
        }
    }
    return false;
}

quint32 GlobalHotKeyManager::identifier(ShortcutAction action) {
    quint32 number = 1;
    for (ShortcutAction candidate : allCases<ShortcutAction>()) {
        if (candidate == action) {
            return number;
        }
        ++number;
    }
    return probeIdentifier;
}

HotKeyStatuses GlobalHotKeyManager::registerHotKeys(const ShortcutMap& shortcuts, HotKeyHandlers handlers) {
    unregisterAll();
    m_handlers = std::move(handlers);
    const qint32 listeningStatus = startListeningIfNeeded();

    // Of the actions that share one combination (a hand-edited file), the first keeps it:
    // one hot key that works rather than none.
    QHash<ShortcutDescriptor, ShortcutAction> firstHolders;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        if (const auto found = shortcuts.find(action); found != shortcuts.end()) {
            firstHolders.insert(found->second, firstHolders.value(found->second, action));
        }
    }

    HotKeyStatuses statuses;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        const auto found = shortcuts.find(action);
        if (found == shortcuts.end()) {
            continue;
        }
        const ShortcutDescriptor& combination = found->second;
        if (firstHolders.value(combination) != action) {
            statuses.insert_or_assign(action, HotKeyRegistrationStatus::duplicate());
        } else if (isReserved(combination)) {
            statuses.insert_or_assign(action, HotKeyRegistrationStatus::reserved());
        } else if (listeningStatus != 0) {
            statuses.insert_or_assign(action, HotKeyRegistrationStatus::conflict(listeningStatus));
        } else if (const qint32 refusal = m_grabber.grab(identifier(action), combination); refusal != 0) {
            statuses.insert_or_assign(action, HotKeyRegistrationStatus::conflict(refusal));
        } else {
            m_actionByIdentifier.insert_or_assign(identifier(action), action);
            statuses.insert_or_assign(action, HotKeyRegistrationStatus::registered());
        }
    }
    return statuses;
}

HotKeyRegistrationStatus GlobalHotKeyManager::validate(const ShortcutDescriptor& combination) {
    if (isReserved(combination)) {
        return HotKeyRegistrationStatus::reserved();
    }
    if (const qint32 refusal = m_grabber.grab(probeIdentifier, combination); refusal != 0) {
        return HotKeyRegistrationStatus::conflict(refusal);
    }
    m_grabber.ungrab(probeIdentifier);
    return HotKeyRegistrationStatus::available();
}

void GlobalHotKeyManager::stop() {
    unregisterAll();
    if (m_listening) {
        m_grabber.stopListening();
        m_listening = false;
    }
    m_handlers.clear();
}

QList<ShortcutAction> GlobalHotKeyManager::registeredActions() const {
    QList<ShortcutAction> actions;
    for (const auto& [number, action] : m_actionByIdentifier) {
        actions.append(action);
    }
    return actions;
}

qint32 GlobalHotKeyManager::startListeningIfNeeded() {
    if (m_listening) {
        return 0;
    }
    const qint32 status = m_grabber.startListening([this](quint32 number) { perform(number); });
    // A failure is retried at the next registration.
    m_listening = status == 0;
    return status;
}

void GlobalHotKeyManager::perform(quint32 number) {
    const auto found = m_actionByIdentifier.find(number);
    if (found == m_actionByIdentifier.end()) {
        return;
    }
    // Copies throughout: an observer or the handler may register the hot keys again,
    // which replaces both tables.
    const ShortcutAction action = found->second;
    Q_EMIT hotKeyPressed(action);
    const auto handler = m_handlers.find(action);
    if (handler == m_handlers.end() || !handler->second) {
        return;
    }
    const HotKeyHandler run = handler->second;
    run();
}

void GlobalHotKeyManager::unregisterAll() {
    for (const auto& [number, action] : m_actionByIdentifier) {
        m_grabber.ungrab(number);
    }
    m_actionByIdentifier.clear();
}

} // namespace corvalo
