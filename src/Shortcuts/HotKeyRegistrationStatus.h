#pragma once

#include "Models/ShortcutDescriptor.h"

#include <QtGlobal>

#include <map>

namespace corvalo {

// The outcome of registering, or probing, one global hot key.
class HotKeyRegistrationStatus {
public:
    enum class Kind {
        conflict,   // the display server refused the combination; the code says why
        available,  // a probe found it free (only a probe answers this)
        registered, // held by the program now
        duplicate,  // an earlier action carries the same combination and keeps it
        reserved,   // one of the combinations the program never takes
    };

    // The refusal's code is one of HotKeyGrabbing's codes.
    static HotKeyRegistrationStatus conflict(qint32 code) { return {Kind::conflict, code}; }
    static HotKeyRegistrationStatus available() { return {Kind::available, 0}; }
    static HotKeyRegistrationStatus registered() { return {Kind::registered, 0}; }
    static HotKeyRegistrationStatus duplicate() { return {Kind::duplicate, 0}; }
    static HotKeyRegistrationStatus reserved() { return {Kind::reserved, 0}; }

    Kind kind() const { return m_kind; }
    // The code of a conflict; 0 for every other kind.
    qint32 conflictCode() const { return m_code; }

    // Same kind, and for a conflict the same code.
    friend bool operator==(const HotKeyRegistrationStatus&, const HotKeyRegistrationStatus&) = default;

private:
    HotKeyRegistrationStatus(Kind kind, qint32 code) : m_kind(kind), m_code(code) {}

    Kind m_kind;
    qint32 m_code;
};

// One status per action that has a combination; an action without one has no entry.
using HotKeyStatuses = std::map<ShortcutAction, HotKeyRegistrationStatus>;

} // namespace corvalo
