#include "UI/Library/LibraryInlineEditor.h"

#include "UI/L10n.h"

namespace corvalo {

void LibraryInlineEditor::setName(const QString& name) {
    if (name != m_name) {
        m_name = name;
        Q_EMIT changed();
    }
}

void LibraryInlineEditor::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        Q_EMIT changed();
    }
}

void LibraryInlineEditor::setTags(const QString& tags) {
    if (tags != m_tags) {
        m_tags = tags;
        Q_EMIT changed();
    }
}

void LibraryInlineEditor::open(const LibraryEditorTarget& target, const QString& text) {
    m_target = target;
    m_name.clear();
    m_tags.clear();
    m_text = text;
    Q_EMIT opened();
    Q_EMIT changed();
}

void LibraryInlineEditor::retarget(const LibraryEditorTarget& target) {
    if (m_target && *m_target != target) {
        m_target = target;
        Q_EMIT changed();
    }
}

void LibraryInlineEditor::close() {
    if (!m_target) {
        return;
    }
    m_target.reset();
    Q_EMIT closed();
    Q_EMIT changed();
}

QString LibraryInlineEditor::title() const {
    if (m_target && m_target->isSnippet()) {
        return L10n::string(QStringLiteral("snippet.editor"), QStringLiteral("Snippet"));
    }
    return L10n::string(QStringLiteral("library.edit_before_paste"), QStringLiteral("Edit Before Pasting"));
}

QString LibraryInlineEditor::titleSymbol() const {
    return m_target && m_target->isSnippet() ? QStringLiteral("text.badge.star") : QStringLiteral("pencil");
}

bool LibraryInlineEditor::showsLabelFields() const {
    return m_target && m_target->kind == LibraryEditorTarget::Kind::newSnippet;
}

bool LibraryInlineEditor::showsSaveButton() const {
    return m_target && m_target->isSnippet();
}

ActionButtonLabel LibraryInlineEditor::cancelButtonLabel() {
    return {L10n::string(QStringLiteral("action.cancel"), QStringLiteral("Cancel")), QStringLiteral("xmark"),
            QStringLiteral("Esc"), false};
}

ActionButtonLabel LibraryInlineEditor::saveButtonLabel() {
    return {L10n::string(QStringLiteral("action.save"), QStringLiteral("Save")), QStringLiteral("checkmark"),
            QStringLiteral("⌃S"), false};
}

ActionButtonLabel LibraryInlineEditor::pasteButtonLabel() {
    return {L10n::string(QStringLiteral("library.paste_edited"), QStringLiteral("Paste Edited Text")),
            QStringLiteral("arrow.right.doc.on.clipboard"), QStringLiteral("⌃↩"), false};
}

} // namespace corvalo
