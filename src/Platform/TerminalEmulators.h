#pragma once

#include <QKeyCombination>
#include <QString>

namespace corvalo {

// The terminal emulators the program knows by their WM_CLASS. Ctrl+C must never
// reach one (it interrupts the program running there), and each pastes with its own
// keystroke.
class TerminalEmulators {
public:
    TerminalEmulators() = delete;

    // Whether a window with this WM_CLASS is a terminal. A name matches a known one
    // exactly, with a suffix after "-" ("st-256color", "gnome-terminal-server"), or as
    // the last part of a reverse-domain name ("org.wezfurlong.wezterm"); case is ignored.
    static bool isTerminal(const QString& instance, const QString& windowClass);

    // The keystroke that pastes into the terminal: Shift+Insert for those that know no
    // Ctrl+Shift+V (xterm, urxvt), Ctrl+Shift+V for the others.
    static QKeyCombination pasteKeystroke(const QString& instance, const QString& windowClass);
    // Whether that keystroke pastes the PRIMARY selection rather than the clipboard, so
    // that what is to be pasted must be put there too.
    static bool pasteReadsPrimarySelection(const QString& instance, const QString& windowClass);
};

} // namespace corvalo
