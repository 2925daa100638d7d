#pragma once

#include "Capture/DocumentOutputFormat.h"
#include "Intelligence/TransformDefinition.h"
#include "Models/ClipboardEntryPart.h"
#include "Models/TransformActions.h"
#include "UI/Library/LibraryInlineEditor.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryKeyboard.h"
#include "UI/Library/LibraryPanelController.h"
#include "UI/Library/LibraryPartsResolver.h"
#include "UI/Sheets/LibraryNoteEditor.h"
#include "UI/Sheets/LibraryParts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

class AppModel;
class HistorySelectionCompleting;

// What the library does to one item: copy or paste it (also as plain text, or one value
// the query asked for, or one of its parts), save it as a snippet, delete it, edit its
// text before pasting or write a new snippet in the inline editor, and ask for the parts
// picker, the title, note and tags sheet and the transform panel. It follows the panel's
// choices and commands, writes through the clipboard watcher and the stores, and hands
// every copy or paste to the panel coordinator, which closes the library and returns to
// the application the user came from. Main thread only.
class LibraryItemActions : public QObject {
    Q_OBJECT

public:
    // What a pasted edited text is recorded as.
    static const QString editedTransformName;

    // Both must outlive the object.
    LibraryItemActions(LibraryPanelController& panel, HistorySelectionCompleting& completion,
                       QObject* parent = nullptr);

    LibraryInlineEditor& editor() { return m_editor; }
    // The parts the detail pane worked out in the background for the selected item,
    // which opening the parts picker uses (and adds to) instead of deriving them again.
    void setPartsResolver(LibraryPartsResolver* resolver) { m_parts = resolver; }

    // Where the library view's choices and commands go.
    // A choice (Return, ⇧↩, ⌘↩, the context menu's Paste, the detail pane's buttons).
    void choose(const LibraryItem& item, LibraryChooseStyle style);
    // A command of the panel's keys, palette or context menu on the item.
    void perform(const LibraryPanelCommand& command, const std::optional<LibraryItem>& item);

    // Copies or pastes the item: its text as plain text, or `semanticValue` when it is
    // one of the values the query's categories find in it. `pasting` absent: as the
    // panel's mode says.
    void activate(const LibraryItem& item, bool asPlainText, std::optional<bool> pasting,
                  const std::optional<QString>& semanticValue = std::nullopt);
    // A part picked in the parts picker, written as plain text.
    void usePart(const ClipboardEntryPart& part, const QUuid& itemID, LibraryPartUse use);
    // A snippet from the item's text, shown selected in the snippet library.
    void saveAsSnippet(const LibraryItem& item);
    // Removes the item from its store; the row that takes its place is selected. Says so
    // when the removal could not be saved, as the item would come back at the next start.
    void deleteItem(const LibraryItem& item);
    void openNoteEditor(const LibraryItem& item);
    // The title, note and tags sheet's save: true when the item's store took it.
    bool saveNote(const LibraryNoteEditorSubmission& submission);
    void openParts(const LibraryItem& item, std::optional<ClipboardEntryPart::Kind> selecting = std::nullopt);
    void runTransform(const TransformDefinition& definition, const LibraryItem& item);
    // Copies the recognised text of an image or a screenshot (the model says when there
    // is none yet); the panel stays open.
    void copyOCR(const LibraryItem& item);
    // A screenshot's recognised table in the format, else its text.
    void copyFormattedOCR(const LibraryItem& item, DocumentOutputFormat format);
    // Asks for the recognition-language sheet for an image or a screenshot.
    void retryOCR(const LibraryItem& item);
    void runBuiltIn(BuiltInTransform transform, const std::optional<LibraryItem>& item);

    // The inline editor: on the item's text (an image opens nothing here), on a new
    // snippet; saving stores a snippet's text and, when asked, pastes the text.
    void beginEditing(const LibraryItem& item);
    void beginNewSnippet();
    void saveEditor(bool pasteAfterSaving);
    void cancelEditor();

Q_SIGNALS:
    // For the sheets that present them.
    void noteEditorRequested(const corvalo::LibraryNoteEditorRequest& request);
    void partsPickerRequested(const corvalo::LibraryPartsPickerRequest& request);
    // "Edit Image" on a screenshot or an image entry: the image file to annotate.
    // `imageScale`: the image's pixels per point (a screenshot's scale; 1 for a copied image).
    void imageEditorRequested(const QString& imagePath, double imageScale);
    // The item (a clipboard image or a screenshot) to recognise again in a chosen language.
    void ocrRetryRequested(const QUuid& itemID, bool isScreenshot);

private:
    bool acceptsChoice(const QUuid& itemID);
    void complete(std::optional<bool> pasting, std::function<bool()> write);
    std::function<bool()> plainTextWrite(const QString& text, const std::optional<QUuid>& activatedEntryID);
    std::function<bool()> itemWrite(const LibraryItem& item, bool asPlainText);
    void openEditor(const LibraryEditorTarget& target, const QString& text);
    void closeEditorAndFocusSearch();
    void focusSearchClosingPalette();
    void showToast(const QString& message, const QString& symbol);

    LibraryPanelController& m_panel;
    AppModel& m_model;
    HistorySelectionCompleting& m_completion;
    LibraryInlineEditor m_editor;
    QPointer<LibraryPartsResolver> m_parts;
};

} // namespace corvalo
