#include "UI/Sheets/LibraryNoteEditor.h"

#include "Models/ItemRules.h"
#include "UI/L10n.h"

#include <QPointer>

namespace corvalo {

namespace {

constexpr QChar backTabCharacter(0x19);

std::optional<QString> storedNote(const LibraryItem& item) {
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return entry->note;
    }
    if (const ScreenshotEntry* screenshot = item.screenshot()) {
        return screenshot->note;
    }
    return item.snippet()->note;
}

QStringList normalizedTagList(const QString& text) {
    return ItemTags::normalized({text}).value_or(QStringList());
}

bool isReturn(const LibraryKeyPress& press) {
    return press.key == Qt::Key_Return || press.key == Qt::Key_Enter;
}

bool isPlainTab(const LibraryKeyPress& press) {
    return press.key == Qt::Key_Tab && press.commandModifiers() == Qt::NoModifier;
}

// Shift-Tab arrives as the back-tab key (or its character) with Shift, and nothing else held.
bool isBackTab(const LibraryKeyPress& press) {
    const Qt::KeyboardModifiers modifiers = press.commandModifiers();
    if ((modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) != Qt::NoModifier) {
        return false;
    }
    return press.key == Qt::Key_Backtab || press.text == QString(backTabCharacter) ||
           (press.key == Qt::Key_Tab && modifiers == Qt::ShiftModifier);
}

bool isSuperShortcut(const LibraryKeyPress& press, QStringView letter) {
    return press.commandModifiers() == Qt::MetaModifier && press.characters() == letter;
}

} // namespace

NoteTagTarget noteTagTarget(const LibraryItem& item) {
    switch (item.kind()) {
    case LibraryItemKind::clipboard:
        return NoteTagTarget{NoteTagTarget::Kind::clipboard, item.id()};
    case LibraryItemKind::screenshot:
        return NoteTagTarget{NoteTagTarget::Kind::screenshot, item.id()};
    case LibraryItemKind::snippet:
        return NoteTagTarget{NoteTagTarget::Kind::snippet, item.id()};
    }
    return {};
}

LibraryNoteEditorRequest LibraryNoteEditorRequest::make(const LibraryItem& item) {
    return LibraryNoteEditorRequest{QUuid::createUuid(), noteTagTarget(item), item.detailsTitle(),
                                    storedNote(item), item.tags()};
}

LibraryNoteEditor::LibraryNoteEditor(const LibraryNoteEditorRequest& request, bool isAIAvailable,
                                     Callbacks callbacks, QObject* parent)
    : QObject(parent), m_target(request.target), m_isAIAvailable(isAIAvailable),
      m_callbacks(std::move(callbacks)), m_initialNote(request.currentNote),
      m_initiallyHadTags(!request.currentTags.isEmpty()), m_name(request.currentName.value_or(QString())),
      m_note(request.currentNote.value_or(QString())),
      m_tagText(request.currentTags.join(QStringLiteral(", "))) {}

void LibraryNoteEditor::setName(const QString& name) {
    if (name != m_name) {
        m_name = name;
        Q_EMIT stateChanged();
    }
}

void LibraryNoteEditor::setNote(const QString& note) {
    if (note != m_note) {
        m_note = note;
        // Editing the note is what may cure a refused save (it may have been too large).
        m_saveFailed = false;
        Q_EMIT stateChanged();
    }
}

void LibraryNoteEditor::setTagText(const QString& text) {
    if (text != m_tagText) {
        m_tagText = text;
        // Tags edited by hand: automatic tags only when asked for again.
        m_generateOverride = false;
        Q_EMIT stateChanged();
    }
}

QString LibraryNoteEditor::noteLengthText() const {
    return L10n::string(QStringLiteral("note.length_counter"), QStringLiteral("%1 / %2"))
        .arg(QString::number(m_note.size()), QString::number(ItemNote::maximumUTF16Length));
}

bool LibraryNoteEditor::isNoteOverLimit() const {
    return m_note.size() > ItemNote::maximumUTF16Length;
}

bool LibraryNoteEditor::generateTags() const {
    if (m_generateOverride) {
        return *m_generateOverride;
    }
    if (!m_isAIAvailable) {
        return false;
    }
    const std::optional<QString> note = ItemNote::normalized(m_note);
    return note && note != m_initialNote;
}

bool LibraryNoteEditor::isAutoTagsToggleEnabled() const {
    return m_isAIAvailable && ItemNote::normalized(m_note).has_value();
}

void LibraryNoteEditor::setGenerateTags(bool generate) {
    m_generateOverride = generate;
    Q_EMIT stateChanged();
}

bool LibraryNoteEditor::showsTagEditButton() const {
    return m_initiallyHadTags || !normalizedTags().isEmpty();
}

LibraryNoteEditor::TagBody LibraryNoteEditor::tagBody() const {
    if (m_isEditingTags) {
        return TagBody::field;
    }
    return normalizedTags().isEmpty() ? TagBody::empty : TagBody::chips;
}

QStringList LibraryNoteEditor::normalizedTags() const {
    return normalizedTagList(m_tagText);
}

void LibraryNoteEditor::toggleTagEditing() {
    // An item without tags gets none here: the sheet offers no field for a first tag.
    if (m_isComposing || !showsTagEditButton()) {
        return;
    }
    m_isEditingTags = !m_isEditingTags;
    Q_EMIT stateChanged();
    requestFocus(m_isEditingTags ? Field::tags : Field::note);
}

bool LibraryNoteEditor::save() {
    if (isNoteOverLimit() || m_isComposing || !m_callbacks.onSave) {
        return false;
    }
    const LibraryNoteEditorSubmission submission{m_target, m_name, ItemNote::normalized(m_note),
                                                 normalizedTags(), generateTags() && m_isAIAvailable};
    // A save the store takes closes the sheet, which may delete the editor on the way, and
    // with it the callback being run: the call runs on a copy.
    const QPointer<LibraryNoteEditor> self(this);
    const auto onSave = m_callbacks.onSave;
    const bool saved = onSave(submission);
    if (self) {
        setSaveFailed(!saved);
    }
    return saved;
}

void LibraryNoteEditor::cancel() {
    if (!m_isComposing && m_callbacks.onCancel) {
        const auto onCancel = m_callbacks.onCancel; // it may close and delete the editor
        onCancel();
    }
}

void LibraryNoteEditor::shown() {
    requestFocus(Field::name);
}

bool LibraryNoteEditor::handleKeyPress(Field focus, const LibraryKeyPress& press) {
    // The input method gets Return, Escape and Tab to confirm or leave its composition.
    if (m_isComposing && (isReturn(press) || press.key == Qt::Key_Escape || press.key == Qt::Key_Tab ||
                          press.key == Qt::Key_Backtab)) {
        return false;
    }
    if (isSuperShortcut(press, u"g")) {
        if (!isAutoTagsToggleEnabled()) {
            return false;
        }
        setGenerateTags(!generateTags());
        return true;
    }
    if (isSuperShortcut(press, u"t")) {
        if (!showsTagEditButton()) {
            return false;
        }
        toggleTagEditing();
        return true;
    }
    if (press.key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    const bool commandReturn =
        press.commandModifiers() == Qt::MetaModifier || press.commandModifiers() == Qt::ControlModifier;
    if (isReturn(press) && (commandReturn || focus != Field::note)) {
        // ⌘↩ anywhere (Ctrl+Return too, since desktops keep Super+Return); a plain Return
        // submits the title and tag fields, and makes a new line in the note.
        save();
        return true;
    }
    const bool backwards = isBackTab(press);
    if (backwards || isPlainTab(press)) {
        if (const std::optional<Field> target = tabTarget(focus, backwards, m_isEditingTags)) {
            requestFocus(*target);
            return true;
        }
    }
    return false;
}

std::optional<LibraryNoteEditor::Field> LibraryNoteEditor::tabTarget(Field from, bool backwards,
                                                                     bool isEditingTags) {
    switch (from) {
    case Field::name:
        return backwards ? std::nullopt : std::optional(Field::note);
    case Field::note:
        if (backwards) {
            return Field::name;
        }
        return isEditingTags ? Field::tags : Field::name;
    case Field::tags:
        return backwards ? std::optional(Field::note) : std::nullopt;
    }
    return std::nullopt;
}

void LibraryNoteEditor::requestFocus(Field field) {
    m_focusedField = field;
    Q_EMIT focusRequested(field);
}

void LibraryNoteEditor::setSaveFailed(bool failed) {
    if (failed != m_saveFailed) {
        m_saveFailed = failed;
        Q_EMIT stateChanged();
    }
}

QString LibraryNoteEditor::title() {
    return L10n::string(QStringLiteral("note.editor_title"), QStringLiteral("Title, note, and tags"));
}

QString LibraryNoteEditor::nameLabel() {
    return L10n::string(QStringLiteral("note.name_field"), QStringLiteral("Title"));
}

QString LibraryNoteEditor::noteLabel() {
    return L10n::string(QStringLiteral("note.title"), QStringLiteral("Note"));
}

QString LibraryNoteEditor::copyHint() {
    return L10n::string(QStringLiteral("note.copy_hint"),
                        QStringLiteral("Searchable, but not included when copying the item."));
}

QString LibraryNoteEditor::tagsLabel() {
    return L10n::string(QStringLiteral("tags.field"), QStringLiteral("Tags"));
}

QString LibraryNoteEditor::autoTagsLabel() {
    return L10n::string(QStringLiteral("note.tags_auto"), QStringLiteral("Auto"));
}

QString LibraryNoteEditor::autoTagsAccessibilityLabel() {
    return L10n::string(QStringLiteral("note.generate"), QStringLiteral("Add AI tags after saving"));
}

QString LibraryNoteEditor::helpText() const {
    if (m_isAIAvailable) {
        return L10n::string(
            QStringLiteral("note.ai_hint"),
            QStringLiteral("After saving, AI reads your whole note to add tags. You can edit the "
                           "results."));
    }
    return L10n::string(
        QStringLiteral("note.ai_unavailable"),
        QStringLiteral("The on-device model is unavailable. You can still edit notes and existing "
                       "tags."));
}

QString LibraryNoteEditor::autoTagsTooltip() const {
    return helpText() + QStringLiteral(" (⌘G)");
}

ActionButtonLabel LibraryNoteEditor::tagEditButtonLabel() const {
    if (m_isEditingTags) {
        return ActionButtonLabel{L10n::string(QStringLiteral("note.tags_done"), QStringLiteral("Done")),
                                 QStringLiteral("checkmark"), tagEditKeyHint(), false};
    }
    return ActionButtonLabel{L10n::string(QStringLiteral("action.edit"), QStringLiteral("Edit")),
                             QStringLiteral("pencil"), tagEditKeyHint(), false};
}

QString LibraryNoteEditor::tagEditButtonAccessibilityLabel() const {
    return m_isEditingTags ? L10n::string(QStringLiteral("note.tags_done"), QStringLiteral("Done"))
                           : L10n::string(QStringLiteral("note.tags_edit"), QStringLiteral("Edit tags"));
}

QString LibraryNoteEditor::tagFieldTooltip() {
    return L10n::string(QStringLiteral("tags.hint"), QStringLiteral("Separate multiple tags with commas."));
}

QString LibraryNoteEditor::tagChipsTooltip() {
    return L10n::string(QStringLiteral("note.tags_edit"), QStringLiteral("Edit tags")) +
           QStringLiteral(" (⌘T)");
}

QString LibraryNoteEditor::emptyTagsText() {
    return L10n::string(QStringLiteral("note.tags_empty"), QStringLiteral("No tags yet"));
}

QString LibraryNoteEditor::saveFailedMessage() {
    return L10n::string(
        QStringLiteral("note.save_failed"),
        QStringLiteral("Could not save the details. The item may be gone, or storage may be full or "
                       "unavailable. Your changes are still here."));
}

ActionButtonLabel LibraryNoteEditor::cancelButtonLabel() {
    return ActionButtonLabel{L10n::string(QStringLiteral("action.cancel"), QStringLiteral("Cancel")),
                             QStringLiteral("xmark"), QStringLiteral("Esc"), false};
}

ActionButtonLabel LibraryNoteEditor::saveButtonLabel() {
    return ActionButtonLabel{L10n::string(QStringLiteral("action.save"), QStringLiteral("Save")),
                             QStringLiteral("checkmark"), QStringLiteral("⌃↩"), false};
}

} // namespace corvalo
