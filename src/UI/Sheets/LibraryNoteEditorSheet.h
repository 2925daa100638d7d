#pragma once

#include "UI/Sheets/LibraryNoteEditor.h"
#include "UI/Sheets/ModalChildSheet.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace corvalo {

class ActionButton;
class TagChipsView;

// The title, note and tags sheet over the library's list and detail pane. It shows the
// sheet's state (`LibraryNoteEditor`) and forwards the typing, the focus, the input
// method's composition and the keys to it: the counter turns red over 2000 UTF-16 units
// and Save is disabled; Return in the title or tag field and ⌘↩ anywhere save, Escape
// cancels, ⌘G flips automatic tags, ⌘T switches between the chips and the tag field.
//
// A save the store takes and Cancel close the sheet; a refused save keeps it open with
// the message and everything typed. The sheet deletes itself when it closes, after
// `dismissed` (the panel then gives the focus back to the search field).
class LibraryNoteEditorSheet : public ModalChildSheet {
    Q_OBJECT

public:
    // Stores what the user saved; true when the store took it.
    using SaveHandler = std::function<bool(const LibraryNoteEditorSubmission& submission)>;

    static constexpr int noteInset = 6;
    static constexpr qreal noteCornerRadius = 8;

    // `isAIAvailable`: the on-device model that draws tags from notes can run now.
    LibraryNoteEditorSheet(const LibraryNoteEditorRequest& request, bool isAIAvailable, SaveHandler onSave,
                           QWidget* panel);

    LibraryNoteEditor& editor() { return *m_editor; }

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* noteField() const { return m_note; }
    QLineEdit* tagField() const { return m_tags; }
    QLabel* counter() const { return m_counter; }
    QCheckBox* autoTagsToggle() const { return m_autoTags; }
    ActionButton* tagEditButton() const { return m_tagEdit; }
    TagChipsView* tagChips() const { return m_chips; }
    QLabel* emptyTagsLabel() const { return m_noTags; }
    QLabel* saveFailedLabel() const { return m_saveFailed; }
    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildCard();
    QWidget* makeNoteFooter();
    QWidget* makeTagSection();
    QWidget* makeButtonRow();
    void refresh();
    void focus(LibraryNoteEditor::Field field);
    std::optional<LibraryNoteEditor::Field> fieldOf(QObject* widget) const;

    SaveHandler m_onSave;
    LibraryNoteEditor* m_editor;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLineEdit* m_tags = nullptr;
    QLabel* m_counter = nullptr;
    QCheckBox* m_autoTags = nullptr;
    ActionButton* m_tagEdit = nullptr;
    TagChipsView* m_chips = nullptr;
    QLabel* m_noTags = nullptr;
    QLabel* m_saveFailed = nullptr;
    ActionButton* m_cancel = nullptr;
    ActionButton* m_save = nullptr;
    bool m_wasShown = false;
};

} // namespace corvalo
