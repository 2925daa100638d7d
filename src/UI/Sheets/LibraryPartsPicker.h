#pragma once

#include "Application/HistorySelectionMode.h"
#include "UI/Library/LibraryKeyboard.h"
#include "UI/Sheets/LibraryParts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

// One row of the parts picker as it is drawn.
struct LibraryPartsPickerRow {
    QString kindLabel;
    QString value;
    bool monospacedValue = false; // addresses, e-mail addresses and phone numbers
    bool isSelected = false;      // highlighted, with the "↩" badge
    QString tooltip;              // the whole value; the row truncates it in the middle
    QString accessibilityLabel;

    friend bool operator==(const LibraryPartsPickerRow&, const LibraryPartsPickerRow&) = default;
};

// One hint of the picker's footer: a text and its key.
struct LibraryPartsPickerHint {
    QString text;
    QString key;

    friend bool operator==(const LibraryPartsPickerHint&, const LibraryPartsPickerHint&) = default;
};

// The keyboard-driven sheet that lists every part of one item: a selection that moves
// without wrapping, the keys that use the selected part (Return as the panel's mode says,
// ⇧↩ as plain text, ⌘↩ copy only), the footer naming them, and the sheet's height. It
// never closes itself after a use: the action it triggers does. Main thread only.
class LibraryPartsPicker : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const ClipboardEntryPart&, LibraryPartUse)> onUse;
        std::function<void()> onClose;
    };

    static constexpr qreal width = LibraryPartsPickerLayout::width;
    static constexpr qreal kindLabelWidth = 124;

    LibraryPartsPicker(const LibraryPartsPickerRequest& request, HistorySelectionMode selectionMode,
                       Callbacks callbacks, QObject* parent = nullptr);

    static QString title();
    static QString headerKeyHint() { return QStringLiteral("⌃N/P"); }

    const QList<ClipboardEntryPart>& parts() const { return m_parts; }
    QList<LibraryPartsPickerRow> rows() const;
    QList<LibraryPartsPickerHint> footerHints() const;
    int selectedIndex() const { return m_selectedIndex; }

    // True when the picker took the press; a key it leaves alone goes on to the list.
    bool handleKeyPress(const LibraryKeyPress& press);
    // Held to the first and last row.
    void move(int delta);
    // The pointer entered a row; leaving it changes nothing.
    void hover(int index);
    void click(int index);
    // Escape and the platform's cancel command.
    void close();

    void setMeasuredListHeight(qreal height) { m_measuredListHeight = height; }
    void setMeasuredFooterHeight(qreal height) { m_measuredFooterHeight = height; }
    // The measured list and footer (else the estimate) fitted to the screen.
    qreal height(std::optional<qreal> visibleScreenHeight) const;

    // Addresses, e-mail addresses and phone numbers read better in a monospaced font.
    static bool usesMonospacedValue(ClipboardEntryPart::Kind kind);

Q_SIGNALS:
    void selectedIndexChanged(int index);

private:
    void select(int index);
    void use(int index, LibraryPartUse use);

    QList<ClipboardEntryPart> m_parts;
    HistorySelectionMode m_selectionMode;
    Callbacks m_callbacks;
    int m_selectedIndex = 0;
    qreal m_measuredListHeight = 0;
    qreal m_measuredFooterHeight = 0;
};

} // namespace corvalo
