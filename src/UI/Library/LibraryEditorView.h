#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace corvalo {

class ActionButton;
class LibraryInlineEditor;
class LibraryItemActions;

// The inline editor as it takes the detail pane's place: a title, for a new snippet its
// name and tag fields, the text, and Cancel (Esc), Save (⌃S, snippets only) and Paste
// Edited Text (⌃↩, disabled while the text is blank). It shows the editor's state and
// forwards what is typed and pressed; saving and pasting are the item actions'.
class LibraryEditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 18;
    static constexpr int spacing = 12;

    // Both must outlive the view.
    LibraryEditorView(LibraryInlineEditor& editor, LibraryItemActions& actions, QWidget* parent = nullptr);

    QPlainTextEdit* textEdit() const { return m_text; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* tagsField() const { return m_tags; }
    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* saveButton() const { return m_save; }
    ActionButton* pasteButton() const { return m_paste; }

private:
    void editorOpened();
    void editorChanged();

    LibraryInlineEditor& m_editor;
    LibraryItemActions& m_actions;
    QLabel* m_symbol;
    QLabel* m_title;
    QWidget* m_labelFields;
    QLineEdit* m_name;
    QLineEdit* m_tags;
    QPlainTextEdit* m_text;
    ActionButton* m_cancel;
    ActionButton* m_save;
    ActionButton* m_paste;
};

} // namespace corvalo
