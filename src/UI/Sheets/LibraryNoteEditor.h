#pragma once

#include "Intelligence/NoteTagTarget.h"
#include "UI/Library/ActionButtonLabel.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryKeyboard.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

// The item a library item's note and automatic tags belong to.
NoteTagTarget noteTagTarget(const LibraryItem& item);

// What opens the title, note and tags sheet on one item. Every opening gets an id of its
// own, so a reopened sheet starts from the item's values, never from earlier typing.
struct LibraryNoteEditorRequest {
    QUuid id;
    NoteTagTarget target;
    std::optional<QString> currentName;
    std::optional<QString> currentNote;
    QStringList currentTags;

    // A fresh request with the item's title (a snippet's name), stored note and tags.
    static LibraryNoteEditorRequest make(const LibraryItem& item);

    friend bool operator==(const LibraryNoteEditorRequest& lhs, const LibraryNoteEditorRequest& rhs) {
        return lhs.id == rhs.id;
    }
};

// What the sheet hands to the store when the user saves.
struct LibraryNoteEditorSubmission {
    NoteTagTarget target;
    QString name;                // exactly as typed; the store applies the title rules
    std::optional<QString> note; // normalised
    QStringList tags;            // normalised; empty when none is left
    bool generateTags = false;   // ask for automatic tags after saving

    friend bool operator==(const LibraryNoteEditorSubmission&, const LibraryNoteEditorSubmission&) = default;
};

// The title, note and tags sheet without its widgets. It collects, checks and normalises
// the input and reports it through `onSave`; it never touches a store. A refused save
// keeps every input and shows a message until the note is edited again. While an input
// method is composing, nothing saves, cancels or moves the focus, so confirming the
// composition with Return never saves by accident. Main thread only.
class LibraryNoteEditor : public QObject {
    Q_OBJECT

public:
    enum class Field { name, note, tags };
    // What the body of the tag section shows.
    enum class TagBody { field, chips, empty };

    struct Callbacks {
        // True when the store took the input; the presenter then closes the sheet.
        std::function<bool(const LibraryNoteEditorSubmission&)> onSave;
        std::function<void()> onCancel;
    };

    static constexpr qreal width = 460;
    static constexpr qreal inset = 20;
    static constexpr qreal spacing = 12;
    static constexpr qreal noteEditorHeight = 180;

    LibraryNoteEditor(const LibraryNoteEditorRequest& request, bool isAIAvailable, Callbacks callbacks,
                      QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    const QString& note() const { return m_note; }
    const QString& tagText() const { return m_tagText; }
    void setName(const QString& name);
    void setNote(const QString& note);
    void setTagText(const QString& text);

    // The note's length in UTF-16 units, as "123 / 2000".
    QString noteLengthText() const;
    bool isNoteOverLimit() const;
    bool canSave() const { return !isNoteOverLimit(); }

    // The Auto checkbox: the user's choice once made, else on exactly when the model is
    // available and the note was changed into a non-empty one.
    bool generateTags() const;
    bool isAutoTagsToggleEnabled() const;
    void setGenerateTags(bool generate);

    bool isEditingTags() const { return m_isEditingTags; }
    bool showsTagEditButton() const;
    TagBody tagBody() const;
    // The tags the chips show: the tag text normalised.
    QStringList normalizedTags() const;
    // Between the chips and the text field. Only for an item that has or is given tags.
    void toggleTagEditing();

    bool saveFailed() const { return m_saveFailed; }
    // True when the store took the input. Does nothing over the limit or while composing.
    bool save();
    void cancel();

    // An input method has unconfirmed text in the focused field.
    void setComposing(bool composing) { m_isComposing = composing; }
    bool isComposing() const { return m_isComposing; }

    std::optional<Field> focusedField() const { return m_focusedField; }
    // The widgets report where the focus went.
    void setFocusedField(std::optional<Field> field) { m_focusedField = field; }
    // The sheet came on screen: the title field takes the focus.
    void shown();
    // The sheet's keys, given the field that has the focus. False leaves the press to the
    // field's own handling (Return in the note starts a new line, Tab moves on).
    bool handleKeyPress(Field focus, const LibraryKeyPress& press);
    // Where Tab (or Shift-Tab) moves the focus from a field; absent leaves it to the
    // default focus chain.
    static std::optional<Field> tabTarget(Field from, bool backwards, bool isEditingTags);

    // The sheet's texts.
    static QString title();
    static QString titleSymbol() { return QStringLiteral("note.text"); }
    static QString nameLabel();
    static QString noteLabel();
    static QString copyHint();
    static QString tagsLabel();
    static QString autoTagsLabel();
    static QString autoTagsAccessibilityLabel();
    QString helpText() const;
    QString autoTagsTooltip() const;
    ActionButtonLabel tagEditButtonLabel() const;
    QString tagEditButtonAccessibilityLabel() const;
    static QString tagEditKeyHint() { return QStringLiteral("⌘T"); }
    static QString tagFieldTooltip();
    static QString tagChipsTooltip();
    static QString emptyTagsText();
    static QString saveFailedMessage();
    static ActionButtonLabel cancelButtonLabel();
    static ActionButtonLabel saveButtonLabel();

Q_SIGNALS:
    void stateChanged();
    void focusRequested(corvalo::LibraryNoteEditor::Field field);

private:
    void requestFocus(Field field);
    void setSaveFailed(bool failed);

    NoteTagTarget m_target;
    bool m_isAIAvailable;
    Callbacks m_callbacks;
    std::optional<QString> m_initialNote;
    bool m_initiallyHadTags;
    QString m_name;
    QString m_note;
    QString m_tagText;
    bool m_isEditingTags = false;
    std::optional<bool> m_generateOverride;
    bool m_saveFailed = false;
    bool m_isComposing = false;
    std::optional<Field> m_focusedField;
};

} // namespace corvalo
