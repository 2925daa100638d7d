#pragma once

#include "Models/VirtualKeyCodes.h"
#include "Shortcuts/HotKeyGrabbing.h"
#include "Shortcuts/HotKeyRegistrationStatus.h"

#include <QList>
#include <QSet>

#include <map>
#include <ostream>

namespace corvalo {

// Readable test failures.
inline void PrintTo(const HotKeyRegistrationStatus& status, std::ostream* out) {
    static const char* const names[] = {"conflict", "available", "registered", "duplicate", "reserved"};
    *out << names[static_cast<int>(status.kind())];
    if (status.kind() == HotKeyRegistrationStatus::Kind::conflict) {
        *out << "(" << status.conflictCode() << ")";
    }
}

inline void PrintTo(ShortcutAction action, std::ostream* out) {
    *out << rawValue(action).toStdString();
}

inline void PrintTo(const ShortcutDescriptor& combination, std::ostream* out) {
    *out << combination.displayString().toStdString() << " (" << combination.keyCode << ", 0x" << std::hex
         << combination.carbonModifiers << std::dec << ")";
}

namespace testing {

// Short names for the combinations hot-key tests build: combo(VirtualKey::C, control | shift).
namespace hotkeys {
inline constexpr quint32 control = ShortcutDescriptor::controlModifier;
inline constexpr quint32 option = ShortcutDescriptor::optionModifier;
inline constexpr quint32 shift = ShortcutDescriptor::shiftModifier;
inline constexpr quint32 command = ShortcutDescriptor::commandModifier;

inline ShortcutDescriptor combo(VirtualKey key, quint32 modifiers) {
    return {code(key), modifiers};
}
} // namespace hotkeys

// A desktop for the hot-key manager's callers: combinations held by other clients are
// refused as the X server refuses them, one combination is never held under two
// identifiers, and presses are simulated.
class TestHotKeyGrabber final : public HotKeyGrabbing {
public:
    // Held by some other client.
    QSet<ShortcutDescriptor> takenByOthers;
    // When not 0, startListening() fails with this code.
    qint32 listeningFailure = 0;

    // Every combination grab() was asked for, in order.
    QList<ShortcutDescriptor> grabAttempts;
    int startListeningCalls = 0;

    qint32 startListening(PressHandler onPressed) override {
        ++startListeningCalls;
        if (listeningFailure != 0) {
            return listeningFailure;
        }
        m_onPressed = std::move(onPressed);
        return 0;
    }

    void stopListening() override { m_onPressed = nullptr; }

    qint32 grab(quint32 identifier, const ShortcutDescriptor& combination) override {
        grabAttempts.append(combination);
        ungrab(identifier);
        if (takenByOthers.contains(combination)) {
            return takenCode;
        }
        for (const auto& [other, held] : m_held) {
            if (held == combination) {
                return takenCode;
            }
        }
        m_held.insert_or_assign(identifier, combination);
        return 0;
    }

    void ungrab(quint32 identifier) override { m_held.erase(identifier); }

    bool isListening() const { return static_cast<bool>(m_onPressed); }
    // What is held now, by identifier.
    const std::map<quint32, ShortcutDescriptor>& held() const { return m_held; }

    // The user presses the combination: reported when it is held and someone listens.
    bool press(const ShortcutDescriptor& combination) {
        for (const auto& [identifier, held] : m_held) {
            if (held == combination && m_onPressed) {
                const PressHandler handler = m_onPressed;
                const quint32 pressed = identifier;
                handler(pressed);
                return true;
            }
        }
        return false;
    }

private:
    PressHandler m_onPressed;
    std::map<quint32, ShortcutDescriptor> m_held;
};

} // namespace testing
} // namespace corvalo
