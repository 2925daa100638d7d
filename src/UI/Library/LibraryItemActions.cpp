#include "UI/Library/LibraryItemActions.h"

#include "Application/AppModel.h"
#include "Application/HistorySelectionCompleting.h"
#include "Application/OnboardingLibraryTransition.h"
#include "Clipboard/ClipboardController.h"
#include "Models/ItemRules.h"
#include "Models/RecordLookup.h"
#include "Persistence/AppPaths.h"
#include "UI/L10n.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>

#include <sys/stat.h>

namespace corvalo {

namespace {

// The history files the stores keep their records in.
const QString screenshotsFileName = QStringLiteral("screenshots.json");
const QString snippetsFileName = QStringLiteral("snippets.json");

// A history file as the file system last changed it. The stores replace their file
// whole at every save, so a file with the same stamp after a change was not saved.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 size = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

std::optional<FileStamp> historyFileStamp(const QString& fileName) {
    const auto root = AppPaths::root();
    if (!root) {
        return std::nullopt;
    }
    struct stat status {};
    if (::stat(QFile::encodeName(QDir(*root).filePath(fileName)).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileStamp{status.st_dev, status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                     status.st_size};
}

std::optional<QString> textOfClipboardEntryOrScreenshot(const LibraryItem& item) {
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return entry->textOrRecognizedText();
    }
    if (const ScreenshotEntry* screenshot = item.screenshot()) {
        return screenshot->recognizedText;
    }
    return std::nullopt;
}

} // namespace

const QString LibraryItemActions::editedTransformName = QStringLiteral("Edited");

LibraryItemActions::LibraryItemActions(LibraryPanelController& panel, HistorySelectionCompleting& completion,
                                       QObject* parent)
    : QObject(parent), m_panel(panel), m_model(panel.model()), m_completion(completion) {
    // The panel closes the editor when the selection moves, on Escape and at each
    // presentation; nothing is saved then.
    connect(&m_panel, &LibraryPanelController::overlayCloseRequested, this,
            [this](LibraryPanelOverlay overlay) {
                if (overlay == LibraryPanelOverlay::inlineEditor) {
                    m_editor.close();
                }
            });
}

void LibraryItemActions::choose(const LibraryItem& item, LibraryChooseStyle style) {
    switch (style) {
    case LibraryChooseStyle::selectionMode:
        activate(item, false, std::nullopt);
        return;
    case LibraryChooseStyle::paste:
        activate(item, false, true);
        return;
    case LibraryChooseStyle::plainTextPaste:
        activate(item, true, true);
        return;
    case LibraryChooseStyle::copyOnly:
        activate(item, false, false);
        return;
    }
}

void LibraryItemActions::perform(const LibraryPanelCommand& command, const std::optional<LibraryItem>& item) {
    using Action = LibraryPanelAction;
    switch (command.action) {
    case Action::beginNewSnippet:
        beginNewSnippet();
        return;
    case Action::captureScreenshot:
        m_model.beginCapture(CaptureMode::screenshot);
        return;
    case Action::captureOCR:
        m_model.beginCapture(CaptureMode::ocr);
        return;
    case Action::openSettings:
        m_model.requestSettings();
        return;
    case Action::runBuiltInTransform:
        if (command.transform) {
            runBuiltIn(*command.transform, item);
        }
        return;
    case Action::runCustomAction:
        if (command.customAction && item) {
            runTransform(TransformDefinition::custom(*command.customAction), *item);
        }
        return;
    default:
        break;
    }
    if (!item) {
        return;
    }
    switch (command.action) {
    case Action::openNoteEditor:
        openNoteEditor(*item);
        return;
    case Action::openParts:
        openParts(*item);
        return;
    case Action::beginEditing:
        beginEditing(*item);
        return;
    case Action::saveAsSnippet:
        saveAsSnippet(*item);
        return;
    case Action::deleteItem:
        deleteItem(*item);
        return;
    case Action::copyOCR:
        copyOCR(*item);
        return;
    case Action::retryOCR:
        retryOCR(*item);
        return;
    case Action::pinScreenshot:
        if (const ScreenshotEntry* screenshot = item->screenshot()) {
            m_model.pinScreenshot(*screenshot);
        }
        return;
    case Action::saveScreenshot:
        if (const ScreenshotEntry* screenshot = item->screenshot()) {
            m_model.saveScreenshot(*screenshot);
        }
        return;
    default:
        return;
    }
}

void LibraryItemActions::copyOCR(const LibraryItem& item) {
    m_panel.setPaletteOpen(false);
    if (const ClipboardEntry* entry = item.clipboardEntry();
        entry && entry->kind == ClipboardEntryKind::image) {
        m_model.recognition().copyStoredOCRText(entry->recognizedText);
    } else if (const ScreenshotEntry* screenshot = item.screenshot()) {
        m_model.recognition().copyStoredOCRText(screenshot->recognizedText);
    }
}

void LibraryItemActions::retryOCR(const LibraryItem& item) {
    const ClipboardEntry* entry = item.clipboardEntry();
    const bool isImage = entry && entry->kind == ClipboardEntryKind::image;
    if (!isImage && item.screenshot() == nullptr) {
        return;
    }
    m_panel.setPaletteOpen(false);
    Q_EMIT ocrRetryRequested(item.id(), !isImage);
}

void LibraryItemActions::copyFormattedOCR(const LibraryItem& item, DocumentOutputFormat format) {
    if (const ScreenshotEntry* screenshot = item.screenshot()) {
        m_model.recognition().copyFormattedOCR(*screenshot, format);
    }
}

bool LibraryItemActions::acceptsChoice(const QUuid& itemID) {
    const std::optional<QUuid> practiceID = m_panel.onboardingPracticeItemID();
    if (OnboardingLibraryTransition::acceptsSelection(m_panel.showsOnboardingRecopyGuidance(), itemID,
                                                      practiceID)) {
        return true;
    }
    // The tutorial waits for the practice note: it is selected instead, nothing is written.
    m_panel.listState().setSelectedID(practiceID);
    closeEditorAndFocusSearch();
    return false;
}

void LibraryItemActions::complete(std::optional<bool> pasting, std::function<bool()> write) {
    m_completion.completeHistorySelectionIfWritten(pasting, std::move(write));
}

std::function<bool()> LibraryItemActions::plainTextWrite(const QString& text,
                                                         const std::optional<QUuid>& activatedEntryID) {
    return [model = QPointer<AppModel>(&m_model), text, activatedEntryID] {
        if (!model || !model->clipboardController().copyText(text).isWritten()) {
            return false;
        }
        if (activatedEntryID) {
            model->recordHistoryItemActivation(*activatedEntryID);
        }
        return true;
    };
}

std::function<bool()> LibraryItemActions::itemWrite(const LibraryItem& item, bool asPlainText) {
    return [model = QPointer<AppModel>(&m_model), item, asPlainText] {
        if (!model) {
            return false;
        }
        if (const ClipboardEntry* entry = item.clipboardEntry()) {
            // Written back whole and moved to the top of the history with a new time.
            if (!model->clipboardController().recopy(*entry, asPlainText)) {
                return false;
            }
            model->recordHistoryItemActivation(entry->id);
            return true;
        }
        if (const ScreenshotEntry* screenshot = item.screenshot()) {
            return model->copyScreenshot(*screenshot);
        }
        const SnippetEntry* snippet = item.snippet();
        if (snippet == nullptr || !model->clipboardController().copyText(snippet->text).isWritten()) {
            return false;
        }
        // Only a snippet that really reached the clipboard counts as used.
        model->snippetStore().markUsed(*snippet);
        return true;
    };
}

void LibraryItemActions::activate(const LibraryItem& item, bool asPlainText, std::optional<bool> pasting,
                                  const std::optional<QString>& semanticValue) {
    if (!acceptsChoice(item.id())) {
        return;
    }
    QStringList candidates;
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        const QSet<SemanticCategoryID>& categories = m_panel.listState().query().semanticCategoryIDs();
        if (!categories.isEmpty()) {
            candidates = entry->semanticSearchCopyValues(categories);
        }
    }
    const std::optional<QUuid> entryID =
        item.clipboardEntry() != nullptr ? std::optional<QUuid>(item.id()) : std::nullopt;

    if (asPlainText) {
        if (const std::optional<QString> text = item.actionText()) {
            // Neither moved to the top nor counted as the tutorial's copy.
            std::function<bool()> write = plainTextWrite(*text, std::nullopt);
            if (const SnippetEntry* snippet = item.snippet()) {
                write = [write, model = QPointer<AppModel>(&m_model), snippet = *snippet] {
                    if (!write()) {
                        return false;
                    }
                    if (model) {
                        model->snippetStore().markUsed(snippet);
                    }
                    return true;
                };
            }
            complete(pasting, std::move(write));
            return;
        }
    } else if (semanticValue) {
        if (candidates.contains(*semanticValue)) {
            complete(pasting, plainTextWrite(*semanticValue, entryID));
        }
        return;
    } else if (candidates.size() == 1) {
        complete(pasting, plainTextWrite(candidates.first(), entryID));
        return;
    }
    complete(pasting, itemWrite(item, asPlainText));
}

void LibraryItemActions::usePart(const ClipboardEntryPart& part, const QUuid& itemID, LibraryPartUse use) {
    if (!acceptsChoice(itemID)) {
        return;
    }
    std::optional<bool> pasting;
    if (use == LibraryPartUse::plainPaste) {
        pasting = true;
    } else if (use == LibraryPartUse::copyOnly) {
        pasting = false;
    }
    complete(pasting, plainTextWrite(part.value, itemID));
}

void LibraryItemActions::saveAsSnippet(const LibraryItem& item) {
    const std::optional<QString> text = textOfClipboardEntryOrScreenshot(item);
    if (!text || text->isEmpty()) {
        return;
    }
    // The store names it after the text's first non-empty line, else "Snippet".
    const SnippetEntry snippet = m_model.snippetStore().add(std::nullopt, *text, std::nullopt);
    m_panel.listState().setSelectedID(snippet.id);
    m_panel.setScope(HistoryPresentationScope::snippets);
    focusSearchClosingPalette();
}

void LibraryItemActions::deleteItem(const LibraryItem& item) {
    QString fileName;
    bool stored = false;
    std::function<void()> remove;
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        // The clipboard history saves in the background and reports its own failed saves.
        stored = false;
        remove = [this, entry = *entry] { m_model.clipboardStore().deleteEntry(entry); };
    } else if (const ScreenshotEntry* screenshot = item.screenshot()) {
        fileName = screenshotsFileName;
        stored = indexOfID(m_model.screenshotStore().entries(), screenshot->id) >= 0;
        remove = [this, screenshot = *screenshot] { m_model.screenshotStore().deleteEntry(screenshot); };
    } else if (const SnippetEntry* snippet = item.snippet()) {
        fileName = snippetsFileName;
        stored = indexOfID(m_model.snippetStore().entries(), snippet->id) >= 0;
        remove = [this, snippet = *snippet] { m_model.snippetStore().deleteEntry(snippet); };
    }
    const std::optional<FileStamp> before = historyFileStamp(fileName);
    m_panel.listState().deleteItem(item.id(), remove);
    focusSearchClosingPalette();
    // The stores keep a failed save to themselves; the record would come back from the
    // file at the next start.
    if (stored && before && historyFileStamp(fileName) == before) {
        showToast(L10n::string(QStringLiteral("history.delete_not_saved"),
                               QStringLiteral("The item was removed, but the change could not be saved. It "
                                              "will be back the next time Corvalo starts.")),
                  QStringLiteral("exclamationmark.triangle"));
    }
}

void LibraryItemActions::openNoteEditor(const LibraryItem& item) {
    m_panel.setPaletteOpen(false);
    m_panel.listState().setDelayedCopyMaySelectFirst(false);
    // Tags suggested for the note as it was would land under the user's edit.
    m_model.noteTagCoordinator().invalidate(noteTagTarget(item));
    Q_EMIT noteEditorRequested(LibraryNoteEditorRequest::make(item));
}

bool LibraryItemActions::saveNote(const LibraryNoteEditorSubmission& submission) {
    const std::optional<QString> name = submission.name;
    const std::optional<QStringList> tags =
        submission.tags.isEmpty() ? std::nullopt : std::optional<QStringList>(submission.tags);
    NoteTagCoordinator& tagging = m_model.noteTagCoordinator();
    tagging.invalidate(submission.target);
    bool saved = false;
    switch (submission.target.kind) {
    case NoteTagTarget::Kind::clipboard:
        saved = m_model.clipboardStore().setMetadata(name, submission.note, tags, submission.target.id);
        break;
    case NoteTagTarget::Kind::screenshot:
        saved = m_model.screenshotStore().setMetadata(name, submission.note, tags, submission.target.id);
        break;
    case NoteTagTarget::Kind::snippet:
        saved = m_model.snippetStore().setMetadata(name, submission.note, tags, submission.target.id);
        break;
    }
    if (saved && submission.generateTags) {
        tagging.enqueue(submission.target);
    }
    return saved;
}

void LibraryItemActions::openParts(const LibraryItem& item,
                                   std::optional<ClipboardEntryPart::Kind> selecting) {
    m_panel.setPaletteOpen(false);
    // Deriving the parts runs the data detector, which a long text keeps busy for a
    // while: the parts worked out in the background for this item are used when known.
    std::optional<QList<ClipboardEntryPart>> parts = m_parts ? m_parts->knownParts(item) : std::nullopt;
    if (!parts) {
        parts = item.parts();
        if (m_parts) {
            m_parts->remember(item, *parts);
        }
    }
    const std::optional<LibraryPartsPickerRequest> request =
        LibraryPartsPickerRequest::make(item.id(), *parts, selecting);
    if (!request) {
        showToast(LibraryPartsEmptyToast::message(), LibraryPartsEmptyToast::symbol());
        return;
    }
    Q_EMIT partsPickerRequested(*request);
}

void LibraryItemActions::runTransform(const TransformDefinition& definition, const LibraryItem& item) {
    std::optional<QString> text = textOfClipboardEntryOrScreenshot(item);
    if (const SnippetEntry* snippet = item.snippet()) {
        text = snippet->text;
    }
    if (!text) {
        return;
    }
    m_panel.setPaletteOpen(false);
    m_model.showTransform(*text, definition);
}

void LibraryItemActions::runBuiltIn(BuiltInTransform transform, const std::optional<LibraryItem>& item) {
    if (item && item->hasActionText()) {
        runTransform(TransformDefinition::builtIn(transform), *item);
    }
}

void LibraryItemActions::beginEditing(const LibraryItem& item) {
    m_panel.setPaletteOpen(false);
    if (item.isImage()) {
        // Images are edited in the annotation window, not here.
        std::optional<QUrl> image;
        double scale = 1.0;
        if (const ScreenshotEntry* screenshot = item.screenshot()) {
            image = m_model.screenshotStore().imageURL(*screenshot);
            scale = screenshot->pixelsPerPoint;
        } else if (const ClipboardEntry* entry = item.clipboardEntry()) {
            image = m_model.clipboardStore().imageURL(*entry);
        }
        if (image && image->isLocalFile()) {
            Q_EMIT imageEditorRequested(image->toLocalFile(), scale);
        }
        return;
    }
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        const std::optional<QString> text = entry->textOrRecognizedText();
        if (text) {
            openEditor(LibraryEditorTarget::clipboard(entry->id), *text);
        }
    } else if (const SnippetEntry* snippet = item.snippet()) {
        m_model.noteTagCoordinator().invalidate(NoteTagTarget{NoteTagTarget::Kind::snippet, snippet->id});
        openEditor(LibraryEditorTarget::snippet(snippet->id), snippet->text);
    }
}

void LibraryItemActions::beginNewSnippet() {
    openEditor(LibraryEditorTarget::newSnippet(), QString());
}

void LibraryItemActions::openEditor(const LibraryEditorTarget& target, const QString& text) {
    m_editor.open(target, text);
    m_panel.setOverlayOpen(LibraryPanelOverlay::inlineEditor, true);
}

void LibraryItemActions::cancelEditor() {
    closeEditorAndFocusSearch();
}

void LibraryItemActions::closeEditorAndFocusSearch() {
    m_panel.perform(LibraryPanelCommand{LibraryPanelAction::closeInlineEditor});
    // The panel closes the editor only when it knows it to be open.
    m_editor.close();
}

void LibraryItemActions::focusSearchClosingPalette() {
    m_panel.perform(LibraryPanelCommand{LibraryPanelAction::closePaletteAndFocusSearch});
}

void LibraryItemActions::saveEditor(bool pasteAfterSaving) {
    if (!m_editor.target()) {
        return;
    }
    const LibraryEditorTarget target = *m_editor.target();
    const QString text = m_editor.trimmedText();
    if (text.isEmpty()) {
        return;
    }
    SnippetStore& snippets = m_model.snippetStore();
    std::optional<SnippetEntry> savedSnippet;
    if (target.kind == LibraryEditorTarget::Kind::snippet) {
        const QList<SnippetEntry>& entries = snippets.entries();
        const auto stored = std::find_if(entries.cbegin(), entries.cend(), [&](const SnippetEntry& snippet) {
            return snippet.id == target.id;
        });
        // A snippet deleted meanwhile is not brought back.
        if (stored != entries.cend()) {
            const SnippetEntry before = *stored;
            snippets.update(before, before.name, text, before.tags);
            savedSnippet = before;
        }
    } else if (target.kind == LibraryEditorTarget::Kind::newSnippet) {
        const QString name = m_editor.name().trimmed();
        const std::optional<QStringList> tags = ItemTags::normalized(QStringList{m_editor.tags()});
        savedSnippet = snippets.add(name.isEmpty() ? std::nullopt : std::optional<QString>(name), text, tags);
        m_panel.listState().setSelectedID(savedSnippet->id);
        // Saving again from here updates this snippet rather than adding another.
        m_editor.retarget(LibraryEditorTarget::snippet(savedSnippet->id));
    }

    if (!pasteAfterSaving) {
        closeEditorAndFocusSearch();
        return;
    }
    // Pasted whatever mode the library was opened in. The editor stays open until the
    // text is on the clipboard, so that nothing typed is lost when the write fails.
    const LibraryEditorTarget writtenTarget = *m_editor.target();
    complete(true, [self = QPointer<LibraryItemActions>(this), text, savedSnippet, writtenTarget] {
        if (!self) {
            return false;
        }
        if (!self->m_model.clipboardController().copyText(text, true, editedTransformName).isWritten()) {
            return false;
        }
        if (savedSnippet) {
            self->m_model.snippetStore().markUsed(*savedSnippet);
        }
        if (self->m_editor.target() == writtenTarget) {
            self->m_panel.setOverlayOpen(LibraryPanelOverlay::inlineEditor, false);
            self->m_editor.close();
        }
        return true;
    });
}

void LibraryItemActions::showToast(const QString& message, const QString& symbol) {
    if (PanelCoordinating* panels = m_model.panelCoordinator()) {
        panels->showToast(message, symbol, ToastPresentationStyle::standard);
    }
}

} // namespace corvalo
