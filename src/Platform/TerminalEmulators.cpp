#include "Platform/TerminalEmulators.h"

#include <QStringList>

namespace corvalo {

namespace {

const QStringList& knownTerminals() {
    static const QStringList names{
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("urxvt"),
        QStringLiteral("st"),
        QStringLiteral("wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("qterminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
    };
    return names;
}

// Terminals whose only paste keystroke is Shift+Insert, which pastes PRIMARY.
const QStringList& primaryPasters() {
    static const QStringList names{QStringLiteral("xterm"), QStringLiteral("uxterm"),
                                   QStringLiteral("urxvt")};
    return names;
}

bool nameMatches(const QString& windowName, const QString& known) {
    const QString name = windowName.toLower();
    return name == known || name.startsWith(known + u'-') ||
           (name.contains(u'.') && name.section(u'.', -1) == known);
}

bool matchesAny(const QString& instance, const QString& windowClass, const QStringList& known) {
    for (const QString& terminal : known) {
        if (nameMatches(instance, terminal) || nameMatches(windowClass, terminal)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TerminalEmulators::isTerminal(const QString& instance, const QString& windowClass) {
    return matchesAny(instance, windowClass, knownTerminals());
}

bool TerminalEmulators::pasteReadsPrimarySelection(const QString& instance, const QString& windowClass) {
    return matchesAny(instance, windowClass, primaryPasters());
}

QKeyCombination TerminalEmulators::pasteKeystroke(const QString& instance, const QString& windowClass) {
    if (pasteReadsPrimarySelection(instance, windowClass)) {
        return QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert);
    }
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V);
}

} // namespace corvalo
