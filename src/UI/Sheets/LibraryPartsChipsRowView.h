#pragma once

#include "UI/Sheets/LibraryParts.h"

#include <QList>
#include <QWidget>

namespace corvalo {

class ActionButton;
class KeyHint;

// The parts chip row of a detail pane: one small button per kind of part with its count,
// each opening the parts picker on that kind, and the picker's key at the right edge.
class LibraryPartsChipsRowView : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPartsChipsRowView(QWidget* parent = nullptr);

    // Rebuilds the chips only when the row changed.
    void setRow(const LibraryPartsChipsRow& row);
    const LibraryPartsChipsRow& row() const { return m_row; }

    QList<ActionButton*> chips() const { return m_chips; }
    KeyHint* keyHint() const { return m_keyHint; }

Q_SIGNALS:
    void kindOpened(corvalo::ClipboardEntryPart::Kind kind);

private:
    LibraryPartsChipsRow m_row;
    QList<ActionButton*> m_chips;
    KeyHint* m_keyHint = nullptr;
};

} // namespace corvalo
