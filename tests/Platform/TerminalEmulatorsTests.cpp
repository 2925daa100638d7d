// Which windows are terminals, and how each of them pastes.
#include "Platform/TerminalEmulators.h"

#include <QKeySequence>
#include <QList>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

TEST(TerminalEmulators, AreKnownByTheirWindowClass) {
    struct Case {
        QString instance;
        QString windowClass;
        bool isTerminal;
        QString paste;
        bool pastesPrimary;
    };
    const QList<Case> cases{
        {"xterm", "XTerm", true, "Shift+Ins", true},
        {"uxterm", "UXTerm", true, "Shift+Ins", true},
        {"urxvt", "URxvt", true, "Shift+Ins", true},
        {"gnome-terminal-server", "Gnome-terminal", true, "Ctrl+Shift+V", false},
        {"konsole", "konsole", true, "Ctrl+Shift+V", false},
        {"xfce4-terminal", "Xfce4-terminal", true, "Ctrl+Shift+V", false},
        {"kitty", "kitty", true, "Ctrl+Shift+V", false},
        {"Alacritty", "Alacritty", true, "Ctrl+Shift+V", false},
        {"st-256color", "st-256color", true, "Ctrl+Shift+V", false},
        {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", true, "Ctrl+Shift+V", false},
        {"foot", "foot", true, "Ctrl+Shift+V", false},
        {"mate-terminal", "Mate-terminal", true, "Ctrl+Shift+V", false},
        {"Navigator", "firefox-esr", false, "Ctrl+Shift+V", false},
        {"stalonetray", "stalonetray", false, "Ctrl+Shift+V", false},
        {"gedit", "Gedit", false, "Ctrl+Shift+V", false},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.windowClass.toStdString());
        EXPECT_EQ(TerminalEmulators::isTerminal(example.instance, example.windowClass), example.isTerminal);
        EXPECT_EQ(QKeySequence(TerminalEmulators::pasteKeystroke(example.instance, example.windowClass))
                      .toString(QKeySequence::PortableText),
                  example.paste);
        EXPECT_EQ(TerminalEmulators::pasteReadsPrimarySelection(example.instance, example.windowClass),
                  example.pastesPrimary);
    }
}

} // namespace
