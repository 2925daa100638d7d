#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace corvalo {

class ActionButton;
class LibraryActionPalette;
class RoundedTextWell;

// The palette's free-instruction composer: the way back to the commands, what the
// instruction is for, the field, Cancel and Apply. It shows the palette's composer and
// forwards the typing, Escape (back to the commands) and ⌃↩ (apply) to the palette.
class LibraryInstructionComposerView : public QWidget {
    Q_OBJECT

public:
    explicit LibraryInstructionComposerView(LibraryActionPalette& palette, QWidget* parent = nullptr);

    QPlainTextEdit* field() const;
    ActionButton* backButton() const { return m_back; }
    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* applyButton() const { return m_apply; }

    void focusField();

Q_SIGNALS:
    // The field grew or shrank.
    void preferredHeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();

    LibraryActionPalette& m_palette;
    ActionButton* m_back;
    RoundedTextWell* m_field;
    ActionButton* m_cancel;
    ActionButton* m_apply;
};

} // namespace corvalo
