#pragma once

#include "UI/Library/ActionButtonLabel.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace corvalo {

// What the inline editor works on: a clipboard entry's text edited before pasting (the
// entry itself never changes; a screenshot's text would be edited the same way), an
// existing snippet's text, or a new snippet.
struct LibraryEditorTarget {
    enum class Kind { clipboard, screenshot, snippet, newSnippet };

    Kind kind = Kind::newSnippet;
    QUuid id; // null for a new snippet

    static LibraryEditorTarget clipboard(const QUuid& id) { return {Kind::clipboard, id}; }
    static LibraryEditorTarget snippet(const QUuid& id) { return {Kind::snippet, id}; }
    static LibraryEditorTarget newSnippet() { return {Kind::newSnippet, QUuid()}; }

    bool isSnippet() const { return kind == Kind::snippet || kind == Kind::newSnippet; }

    friend bool operator==(const LibraryEditorTarget&, const LibraryEditorTarget&) = default;
};

// The inline editor's state without widgets: what it edits, the text, and for a new
// snippet its name and tags as typed; plus the texts its view shows. It stores nothing:
// the library's item actions save and paste what it holds. Main thread only.
class LibraryInlineEditor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<LibraryEditorTarget>& target() const { return m_target; }
    bool isOpen() const { return m_target.has_value(); }

    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }
    const QString& tags() const { return m_tags; }
    void setName(const QString& name);
    void setText(const QString& text);
    void setTags(const QString& tags);

    // Opens on a target with its text; the name and tag fields start empty.
    void open(const LibraryEditorTarget& target, const QString& text);
    // Keeps what is typed and works on another target from now on (a new snippet once it
    // has been saved, so that saving again updates it instead of adding a second one).
    void retarget(const LibraryEditorTarget& target);
    // Closes without saving; nothing when closed already.
    void close();

    // The text trimmed of white space and line breaks at both ends: what is saved and
    // pasted.
    QString trimmedText() const { return m_text.trimmed(); }
    // Paste Edited Text is disabled while there is nothing to paste (Save is not).
    bool canPaste() const { return !trimmedText().isEmpty(); }

    // The view's texts for the open target.
    QString title() const;
    QString titleSymbol() const;
    // The name and tag fields: for a new snippet only.
    bool showsLabelFields() const;
    // Save: for snippets only; a clipboard text is only pasted.
    bool showsSaveButton() const;
    static ActionButtonLabel cancelButtonLabel();
    static ActionButtonLabel saveButtonLabel();
    static ActionButtonLabel pasteButtonLabel();

Q_SIGNALS:
    // The editor opened on a target (also when it was open on another one).
    void opened();
    void closed();
    // The target or a field changed.
    void changed();

private:
    std::optional<LibraryEditorTarget> m_target;
    QString m_name;
    QString m_text;
    QString m_tags;
};

} // namespace corvalo
