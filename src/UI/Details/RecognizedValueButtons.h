#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// ⌘1 to ⌘9 on the first nine recognised values of a clipboard entry (⌘ is Super here).
// Desktops keep Super with a digit for themselves, so Ctrl with the digit does the same.
struct SemanticCandidateKeyboardShortcut {
    static constexpr int maximumCount = 9;

    // The keys of the value at `index` (from 0), Super and then Ctrl with its digit,
    // while the shortcuts are enabled; none otherwise.
    static QList<QKeySequence> shortcuts(int index, bool isEnabled);
    // The badge "⌃1" .. "⌃9" (the Ctrl digit, the one that works everywhere), shown whether or not the
    // shortcuts are enabled.
    static std::optional<QString> keyHint(int index);
};

// One button of the clipboard pane's recognised values: it uses that one value.
struct RecognizedValueButton {
    QString value;
    std::optional<QString> keyHint;
    QList<QKeySequence> shortcuts;
    QString accessibilityLabel; // "Copy" and the value

    static QString symbol() { return QStringLiteral("doc.on.doc"); }
    static constexpr int maximumLines = 2;

    friend bool operator==(const RecognizedValueButton&, const RecognizedValueButton&) = default;
};

// The recognised values in the order given, in a scroll area that never pushes the action
// rows out of the pane.
struct RecognizedValueList {
    static constexpr qreal rowHeight = 46;
    static constexpr qreal maximumHeight = 150;
    static constexpr qreal spacing = 6;

    QList<RecognizedValueButton> buttons;
    qreal height = 0; // the scroll area's largest height

    // `shortcutsEnabled` is false while the command palette is open.
    static RecognizedValueList make(const QStringList& values, bool shortcutsEnabled);

    friend bool operator==(const RecognizedValueList&, const RecognizedValueList&) = default;
};

} // namespace corvalo
