// What the library does to one item, without widgets: every copy and paste with the
// content it writes and the flag it hands on, the failures that keep the library open,
// snippets, deletion, the inline editor and the tutorial's gate.
#include "Application/AppModelHarness.h"
#include "Application/RecordingPanelCoordinator.h"
#include "LibraryFixtures.h"

#include "Application/HistorySelectionCompleting.h"
#include "Clipboard/ClipboardController.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryPanelController.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace corvalo {
namespace {

// Bytes the clipboard store takes for a PNG; it never decodes them.
const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(32, 'x');

// The coordinator's side of a choice: each completion is recorded, and its write runs at
// once, as it does when no copy of the selection is pending.
class RecordingCompletion final : public HistorySelectionCompleting {
public:
    struct Completion {
        std::optional<bool> pasting;
        bool written;
    };

    QList<Completion> completions;
    int dismissals = 0;

    void completeHistorySelectionIfWritten(std::optional<bool> pasting,
                                           std::function<bool()> write) override {
        completions.append({pasting, write()});
    }
    void dismissHistoryAndRestoreFocus() override { ++dismissals; }
};

class LibraryItemActionsTest : public ::testing::Test {
protected:
    void SetUp() override { model().setPanelCoordinator(&panels); }

    AppModel& model() { return *harness.model; }
    QString clipboardText() {
        return QString::fromUtf8(
            harness.pasteboard.contents().value(QStringLiteral("public.utf8-plain-text")));
    }
    ClipboardEntry recordText(const QString& text,
                              const std::optional<QMap<QString, QByteArray>>& rich = std::nullopt) {
        return *model().clipboardStore().recordText(text, QStringLiteral("Editor"), std::nullopt,
                                                    std::nullopt, rich);
    }
    std::optional<LibraryItem> itemWithID(const QUuid& id) {
        for (const LibraryItem& item : panel.listState().defaultItems()) {
            if (item.id() == id) {
                return item;
            }
        }
        return std::nullopt;
    }
    void refreshPanel() { panel.listState().rebuildDefaultItemsAndRefreshSelection(true); }

    testing::AppModelHarness harness;
    testing::RecordingPanelCoordinator panels;
    LibraryPanelController panel{*harness.model};
    RecordingCompletion completion;
    LibraryItemActions actions{panel, completion};
};

TEST_F(LibraryItemActionsTest, EachWayOfChoosingHandsOnItsPasteFlag) {
    const ClipboardEntry entry = recordText(QStringLiteral("Hello"));
    const LibraryItem item(entry);
    struct Case {
        LibraryChooseStyle style;
        std::optional<bool> pasting;
    };
    for (const Case& testCase :
         {Case{LibraryChooseStyle::selectionMode, std::nullopt}, Case{LibraryChooseStyle::paste, true},
          Case{LibraryChooseStyle::plainTextPaste, true}, Case{LibraryChooseStyle::copyOnly, false}}) {
        actions.choose(item, testCase.style);
        ASSERT_FALSE(completion.completions.isEmpty());
        EXPECT_EQ(completion.completions.last().pasting, testCase.pasting);
        EXPECT_TRUE(completion.completions.last().written);
        EXPECT_EQ(clipboardText(), QStringLiteral("Hello"));
    }
}

TEST_F(LibraryItemActionsTest, ReturnWritesAnEntryBackWholeAndMovesItToTheTopWithANewTime) {
    const QMap<QString, QByteArray> rich{{QStringLiteral("public.html"), QByteArray("<b>Older</b>")}};
    const ClipboardEntry older = recordText(QStringLiteral("Older"), rich);
    recordText(QStringLiteral("Newer"));
    ASSERT_EQ(model().clipboardStore().entries().first().text, QStringLiteral("Newer"));
    QThread::msleep(5); // so that the new time differs

    actions.choose(LibraryItem(older), LibraryChooseStyle::selectionMode);
    ASSERT_EQ(completion.completions.size(), 1);
    EXPECT_TRUE(completion.completions.first().written);
    EXPECT_EQ(clipboardText(), QStringLiteral("Older"));
    EXPECT_EQ(harness.pasteboard.contents().value(QStringLiteral("public.html")), QByteArray("<b>Older</b>"));
    const ClipboardEntry& top = model().clipboardStore().entries().first();
    EXPECT_EQ(top.id, older.id);
    EXPECT_GT(top.createdAt, older.createdAt);
    // The program's own write is not recorded again by the watcher.
    model().clipboardController().poll();
    EXPECT_EQ(model().clipboardStore().entries().size(), 2);
}

TEST_F(LibraryItemActionsTest, APlainTextPasteWritesOnlyTheTextAndLeavesTheHistoryOrderAlone) {
    const QMap<QString, QByteArray> rich{{QStringLiteral("public.html"), QByteArray("<b>Older</b>")}};
    const ClipboardEntry older = recordText(QStringLiteral("Older"), rich);
    recordText(QStringLiteral("Newer"));

    actions.choose(LibraryItem(older), LibraryChooseStyle::plainTextPaste);
    EXPECT_EQ(clipboardText(), QStringLiteral("Older"));
    EXPECT_FALSE(harness.pasteboard.contents().contains(QStringLiteral("public.html")));
    EXPECT_EQ(model().clipboardStore().entries().first().text, QStringLiteral("Newer"));
}

TEST_F(LibraryItemActionsTest, AWriteTheClipboardRefusesIsReportedAndChangesNothing) {
    const ClipboardEntry older = recordText(QStringLiteral("Older"));
    recordText(QStringLiteral("Newer"));
    const SnippetEntry snippet =
        model().snippetStore().add(QStringLiteral("Greeting"), QStringLiteral("Hi"), {});
    harness.pasteboard.refusesWrites = true;

    actions.choose(LibraryItem(older), LibraryChooseStyle::selectionMode);
    actions.choose(LibraryItem(snippet), LibraryChooseStyle::selectionMode);
    actions.choose(LibraryItem(snippet), LibraryChooseStyle::plainTextPaste);
    ASSERT_EQ(completion.completions.size(), 3);
    for (const RecordingCompletion::Completion& done : completion.completions) {
        EXPECT_FALSE(done.written);
    }
    EXPECT_EQ(model().clipboardStore().entries().first().text, QStringLiteral("Newer")) << "not moved";
    EXPECT_FALSE(model().snippetStore().entries().first().lastUsedAt.has_value())
        << "a snippet that never reached the clipboard was not used";
}

TEST_F(LibraryItemActionsTest, AnImageWhoseFileIsGoneIsNotCopied) {
    const auto entry = model().clipboardStore().recordImage(pngBytes, QStringLiteral("Editor"));
    ASSERT_TRUE(entry.has_value());
    QFile::remove(model().clipboardStore().imageURL(*entry)->toLocalFile());

    actions.choose(LibraryItem(*entry), LibraryChooseStyle::selectionMode);
    ASSERT_EQ(completion.completions.size(), 1);
    EXPECT_FALSE(completion.completions.first().written);
    EXPECT_TRUE(harness.pasteboard.contents().isEmpty());
}

TEST_F(LibraryItemActionsTest, ASnippetIsWrittenAsPlainTextAndRecordsItsUse) {
    const SnippetEntry address =
        model().snippetStore().add(QStringLiteral("Address"), QStringLiteral("1 Main Street"), {});
    const SnippetEntry phone =
        model().snippetStore().add(QStringLiteral("Phone"), QStringLiteral("555 0100"), {});
    actions.choose(LibraryItem(address), LibraryChooseStyle::selectionMode);
    EXPECT_EQ(clipboardText(), QStringLiteral("1 Main Street"));
    EXPECT_TRUE(model().clipboardStore().entries().isEmpty()) << "no history entry for a snippet";
    // Pasted as plain text it is used all the same.
    actions.choose(LibraryItem(phone), LibraryChooseStyle::plainTextPaste);
    EXPECT_EQ(clipboardText(), QStringLiteral("555 0100"));
    for (const SnippetEntry& snippet : model().snippetStore().entries()) {
        EXPECT_TRUE(snippet.lastUsedAt.has_value()) << snippet.name.toStdString();
    }
}

TEST_F(LibraryItemActionsTest, AQueryNamingACategoryCopiesTheOneValueItFindsElseTheWholeEntry) {
    const ClipboardEntry one = recordText(QStringLiteral("Call me on +1 415 555 0100 today"));
    const ClipboardEntry two = recordText(QStringLiteral("Office +1 415 555 0100, home +1 415 555 0199"));
    ASSERT_TRUE(model().clipboardStore().updateSemanticMetadata(
        one.id,
        fixtures::semanticMetadata({{SemanticCategoryID::phone, QStringLiteral("+1 415 555 0100")}})));
    ASSERT_TRUE(model().clipboardStore().updateSemanticMetadata(
        two.id,
        fixtures::semanticMetadata({{SemanticCategoryID::phone, QStringLiteral("+1 415 555 0100")},
                                    {SemanticCategoryID::phone, QStringLiteral("+1 415 555 0199")}})));
    panel.setQuery(QStringLiteral("phone"));

    actions.choose(*itemWithID(one.id), LibraryChooseStyle::selectionMode);
    EXPECT_EQ(clipboardText(), QStringLiteral("+1 415 555 0100"));
    actions.choose(*itemWithID(two.id), LibraryChooseStyle::selectionMode);
    EXPECT_EQ(clipboardText(), two.text);

    // A value button whose value the query no longer finds does nothing at all.
    const qsizetype before = completion.completions.size();
    actions.activate(*itemWithID(two.id), false, std::nullopt, QStringLiteral("+1 415 555 0199"));
    EXPECT_EQ(completion.completions.size(), before + 1);
    EXPECT_EQ(clipboardText(), QStringLiteral("+1 415 555 0199"));
    panel.setQuery(QString());
    actions.activate(*itemWithID(two.id), false, std::nullopt, QStringLiteral("+1 415 555 0100"));
    EXPECT_EQ(completion.completions.size(), before + 1);
}

TEST_F(LibraryItemActionsTest, APartIsWrittenAsPlainTextWithThePasteFlagOfItsUse) {
    const ClipboardEntry entry = recordText(QStringLiteral("See https://example.org/page"));
    const ClipboardEntryPart part{ClipboardEntryPart::Kind::url, QStringLiteral("https://example.org/page")};
    struct Case {
        LibraryPartUse use;
        std::optional<bool> pasting;
    };
    for (const Case& testCase :
         {Case{LibraryPartUse::use, std::nullopt}, Case{LibraryPartUse::plainPaste, true},
          Case{LibraryPartUse::copyOnly, false}}) {
        actions.usePart(part, entry.id, testCase.use);
        EXPECT_EQ(completion.completions.last().pasting, testCase.pasting);
        EXPECT_EQ(clipboardText(), QStringLiteral("https://example.org/page"));
    }
}

TEST_F(LibraryItemActionsTest, SavingAsSnippetShowsTheNewSnippetSelectedInTheSnippetLibrary) {
    struct Case {
        QString text;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("\n\nFirst real line of a long text that goes on past the limit\nsecond"),
         QStringLiteral("First real line of a long text that goes on past")},
        {QStringLiteral("\n\n"), QStringLiteral("Snippet")},
        {QStringLiteral("   "), QStringLiteral("Snippet")},
    };
    for (const Case& testCase : cases) {
        panel.setScope(HistoryPresentationScope::all);
        const ClipboardEntry entry = recordText(testCase.text);
        actions.saveAsSnippet(LibraryItem(entry));
        const SnippetEntry& snippet = model().snippetStore().entries().first();
        EXPECT_EQ(snippet.name, testCase.name);
        EXPECT_EQ(snippet.text, testCase.text) << "the text is kept exactly";
        EXPECT_EQ(panel.scope(), HistoryPresentationScope::snippets);
        EXPECT_EQ(panel.listState().selectedID(), snippet.id);
    }

    // Snippets and items without text are left alone.
    const qsizetype count = model().snippetStore().entries().size();
    actions.saveAsSnippet(LibraryItem(model().snippetStore().entries().first()));
    actions.saveAsSnippet(LibraryItem(fixtures::imageEntry(1)));
    EXPECT_EQ(model().snippetStore().entries().size(), count);
}

TEST_F(LibraryItemActionsTest, DeletingSelectsTheRowThatTakesItsPlace) {
    recordText(QStringLiteral("Third"));
    const ClipboardEntry second = recordText(QStringLiteral("Second"));
    const ClipboardEntry first = recordText(QStringLiteral("First"));
    refreshPanel();
    panel.listState().setSelectedID(first.id);

    actions.deleteItem(*itemWithID(first.id));
    EXPECT_EQ(panel.listState().selectedID(), second.id);
    EXPECT_EQ(model().clipboardStore().entries().size(), 2);
    EXPECT_TRUE(panels.toasts.isEmpty());

    // The deletion was saved: the history read afresh does not have the item again.
    model().clipboardStore().waitForSaves();
    const SettingsStore settings;
    const ClipboardStore reloaded(settings);
    EXPECT_EQ(reloaded.entries().size(), 2);
}

// No file can be opened while it lives (every descriptor above the standard three is
// refused), so that every save fails and leaves the old file as it was.
class NoFreeFileDescriptors {
public:
    NoFreeFileDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = 3;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFreeFileDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_previous); }

private:
    rlimit m_previous{};
};

TEST_F(LibraryItemActionsTest, ADeletionThatCouldNotBeSavedIsReported) {
    recordText(QStringLiteral("Kept"));
    const ClipboardEntry doomed = recordText(QStringLiteral("Doomed"));
    const SnippetEntry snippet =
        model().snippetStore().add(QStringLiteral("Snippet"), QStringLiteral("Text"), {});
    refreshPanel();

    // The clipboard history saves in the background and says so itself when it cannot.
    const QString history = QDir(harness.home.dataFolder()).filePath(QStringLiteral("clipboard.json"));
    model().clipboardStore().waitForSaves();
    ASSERT_TRUE(QFile::remove(history));
    ASSERT_TRUE(QDir().mkpath(QDir(history).filePath(QStringLiteral("occupied"))));
    actions.deleteItem(*itemWithID(doomed.id));
    model().clipboardStore().waitForSaves();
    EXPECT_EQ(model().clipboardStore().entries().size(), 1) << "gone from the list";
    ASSERT_EQ(panels.toasts.size(), 1);
    // Why, too: the file in the data folder and the system's reason.
    const QString message = panels.toasts.first().message;
    EXPECT_TRUE(message.startsWith(QStringLiteral("The clipboard history could not be saved (~/")) &&
                message.contains(QStringLiteral("clipboard.json")) &&
                message.endsWith(QStringLiteral("). It is kept until Corvalo quits.")))
        << message.toStdString();

    // The item is taken, and let go, outside the scope without descriptors: the type
    // checks of the undefined behaviour sanitizer read memory through a pipe, and without
    // one they report any object they have not seen yet as invalid.
    const LibraryItem snippetItem = *itemWithID(snippet.id);
    {
        NoFreeFileDescriptors noFiles;
        actions.deleteItem(snippetItem);
    }
    ASSERT_EQ(panels.toasts.size(), 2);
    EXPECT_EQ(
        panels.toasts.last().message,
        QStringLiteral("The item was removed, but the change could not be saved. It will be back the next "
                       "time Corvalo starts."));
}

TEST_F(LibraryItemActionsTest, TheInlineEditorPastesTheTrimmedTextAndRecordsItAsEdited) {
    const ClipboardEntry entry = recordText(QStringLiteral("Draft"));
    actions.beginEditing(LibraryItem(entry));
    ASSERT_TRUE(actions.editor().isOpen());
    EXPECT_EQ(actions.editor().target(), LibraryEditorTarget::clipboard(entry.id));
    EXPECT_EQ(actions.editor().text(), QStringLiteral("Draft"));
    EXPECT_TRUE(panel.isOverlayOpen(LibraryPanelOverlay::inlineEditor));

    actions.editor().setText(QStringLiteral("  \n"));
    EXPECT_FALSE(actions.editor().canPaste());
    actions.saveEditor(true);
    EXPECT_TRUE(completion.completions.isEmpty()) << "blank text neither saves nor pastes";
    EXPECT_TRUE(actions.editor().isOpen());

    actions.editor().setText(QStringLiteral("\n  Final text  \n"));
    actions.saveEditor(true);
    ASSERT_EQ(completion.completions.size(), 1);
    EXPECT_EQ(completion.completions.first().pasting, true) << "pasted whatever the mode";
    EXPECT_EQ(clipboardText(), QStringLiteral("Final text"));
    const ClipboardEntry& top = model().clipboardStore().entries().first();
    EXPECT_EQ(top.text, QStringLiteral("Final text"));
    EXPECT_EQ(top.transformName, QStringLiteral("Edited"));
    EXPECT_EQ(top.sourceApplicationName, QStringLiteral("Corvalo"));
    EXPECT_EQ(model().clipboardStore().entries().at(1).text, QStringLiteral("Draft")) << "the original stays";
    EXPECT_FALSE(actions.editor().isOpen());
    EXPECT_FALSE(panel.isOverlayOpen(LibraryPanelOverlay::inlineEditor));

    // The same text again replaces that entry rather than adding a second one.
    actions.beginEditing(LibraryItem(entry));
    actions.editor().setText(QStringLiteral("Final text"));
    actions.saveEditor(true);
    EXPECT_EQ(model().clipboardStore().entries().size(), 2);
}

TEST_F(LibraryItemActionsTest, AFailedPasteOfEditedTextKeepsTheEditorAndItsText) {
    const SnippetEntry snippet =
        model().snippetStore().add(QStringLiteral("Sig"), QStringLiteral("Regards"), {});
    actions.beginEditing(LibraryItem(snippet));
    actions.editor().setText(QStringLiteral("Kind regards"));
    harness.pasteboard.refusesWrites = true;
    actions.saveEditor(true);

    ASSERT_EQ(completion.completions.size(), 1);
    EXPECT_FALSE(completion.completions.first().written);
    EXPECT_TRUE(actions.editor().isOpen());
    EXPECT_EQ(actions.editor().text(), QStringLiteral("Kind regards"));
    EXPECT_EQ(model().snippetStore().entries().first().text, QStringLiteral("Kind regards")) << "saved";
    EXPECT_FALSE(model().snippetStore().entries().first().lastUsedAt.has_value()) << "not pasted, not used";
}

TEST_F(LibraryItemActionsTest, SavingASnippetChangesOnlyItsText) {
    const SnippetEntry snippet = model().snippetStore().add(QStringLiteral("Sig"), QStringLiteral("Regards"),
                                                            QStringList{QStringLiteral("mail")});
    actions.beginEditing(LibraryItem(snippet));
    EXPECT_TRUE(actions.editor().showsSaveButton());
    EXPECT_FALSE(actions.editor().showsLabelFields());
    actions.editor().setText(QStringLiteral(" Best regards\n"));
    actions.saveEditor(false);

    const SnippetEntry& saved = model().snippetStore().entries().first();
    EXPECT_EQ(saved.text, QStringLiteral("Best regards"));
    EXPECT_EQ(saved.name, QStringLiteral("Sig"));
    EXPECT_EQ(saved.tags, QStringList{QStringLiteral("mail")});
    EXPECT_FALSE(saved.lastUsedAt.has_value());
    EXPECT_TRUE(completion.completions.isEmpty());
    EXPECT_FALSE(actions.editor().isOpen());

    // A snippet deleted while it was edited is not brought back.
    actions.beginEditing(LibraryItem(saved));
    model().snippetStore().deleteEntry(saved);
    actions.editor().setText(QStringLiteral("Changed"));
    actions.saveEditor(false);
    EXPECT_TRUE(model().snippetStore().entries().isEmpty());
}

TEST_F(LibraryItemActionsTest, ANewSnippetIsNamedAfterItsFirstLineTakesItsTagsOnceAndIsSelected) {
    actions.beginNewSnippet();
    EXPECT_EQ(actions.editor().target(), LibraryEditorTarget::newSnippet());
    EXPECT_TRUE(actions.editor().showsLabelFields());
    actions.editor().setTags(QStringLiteral("Work, work, home"));
    actions.editor().setText(
        QStringLiteral("\nMeeting notes for the weekly planning session of the team\nmore"));
    actions.saveEditor(false);

    ASSERT_EQ(model().snippetStore().entries().size(), 1);
    const SnippetEntry& snippet = model().snippetStore().entries().first();
    EXPECT_EQ(snippet.name, QStringLiteral("Meeting notes for the weekly planning session of"));
    EXPECT_EQ(snippet.tags, (QStringList{QStringLiteral("Work"), QStringLiteral("home")}));
    EXPECT_EQ(panel.listState().selectedID(), snippet.id);
    EXPECT_EQ(panel.scope(), HistoryPresentationScope::all) << "the scope stays";

    // A name typed wins; a failed paste after saving keeps one snippet when saved again.
    actions.beginNewSnippet();
    actions.editor().setName(QStringLiteral("  Reply  "));
    actions.editor().setText(QStringLiteral("Thanks!"));
    harness.pasteboard.refusesWrites = true;
    actions.saveEditor(true);
    harness.pasteboard.refusesWrites = false;
    actions.saveEditor(true);
    ASSERT_EQ(model().snippetStore().entries().size(), 2);
    EXPECT_EQ(model().snippetStore().entries().first().name, QStringLiteral("Reply"));
    EXPECT_TRUE(model().snippetStore().entries().first().lastUsedAt.has_value());
}

TEST_F(LibraryItemActionsTest, MovingTheSelectionOrCancellingClosesTheEditorWithoutSaving) {
    recordText(QStringLiteral("Other"));
    const ClipboardEntry entry = recordText(QStringLiteral("Draft"));
    refreshPanel();
    actions.beginEditing(LibraryItem(entry));
    actions.editor().setText(QStringLiteral("Changed"));
    panel.listState().moveSelection(1);
    EXPECT_FALSE(actions.editor().isOpen());

    actions.beginNewSnippet();
    actions.editor().setText(QStringLiteral("Unsaved"));
    actions.cancelEditor();
    EXPECT_FALSE(actions.editor().isOpen());
    EXPECT_FALSE(panel.isOverlayOpen(LibraryPanelOverlay::inlineEditor));
    EXPECT_TRUE(model().snippetStore().entries().isEmpty());

    // Images are not edited here.
    actions.beginEditing(LibraryItem(fixtures::imageEntry(1)));
    EXPECT_FALSE(actions.editor().isOpen());
}

TEST_F(LibraryItemActionsTest, TransformsAskTheModelForTheTransformPanelOnlyForItemsWithText) {
    QSignalSpy requests(&model(), &AppModel::transformRequested);
    const ClipboardEntry entry = recordText(QStringLiteral("Some text"));
    actions.runBuiltIn(BuiltInTransform::summarize, LibraryItem(entry));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().at(0).toString(), QStringLiteral("Some text"));
    EXPECT_EQ(requests.first().at(1).value<TransformDefinition>(),
              TransformDefinition::builtIn(BuiltInTransform::summarize));

    actions.runBuiltIn(BuiltInTransform::summarize, std::nullopt);
    actions.runBuiltIn(BuiltInTransform::translate, LibraryItem(fixtures::imageEntry(1)));
    actions.runTransform(TransformDefinition::builtIn(BuiltInTransform::structure),
                         LibraryItem(recordText(QStringLiteral(" \n "))));
    EXPECT_EQ(requests.size(), 1) << "no text, or only white space: nothing";
}

// Ctrl+, and the gear button: the settings window is asked for whether or not an item
// is selected.
TEST_F(LibraryItemActionsTest, TheSettingsCommandAsksTheApplicationForTheSettingsWindow) {
    QSignalSpy requests(&model(), &AppModel::settingsRequested);
    actions.perform(LibraryPanelCommand{LibraryPanelAction::openSettings}, std::nullopt);
    actions.perform(LibraryPanelCommand{LibraryPanelAction::openSettings},
                    LibraryItem(recordText(QStringLiteral("Some text"))));
    EXPECT_EQ(requests.size(), 2);
}

TEST_F(LibraryItemActionsTest, PartsAndNotesAreAskedForThroughTheirRequests) {
    QSignalSpy parts(&actions, &LibraryItemActions::partsPickerRequested);
    QSignalSpy notes(&actions, &LibraryItemActions::noteEditorRequested);
    const ClipboardEntry linked = recordText(QStringLiteral("Docs at https://example.org/docs"));
    const ClipboardEntry plain = recordText(QStringLiteral("nothing to pick"));

    actions.openParts(LibraryItem(linked), ClipboardEntryPart::Kind::url);
    ASSERT_EQ(parts.size(), 1);
    const auto request = parts.first().at(0).value<LibraryPartsPickerRequest>();
    EXPECT_EQ(request.itemID, linked.id);
    EXPECT_FALSE(request.parts.isEmpty());

    actions.openParts(LibraryItem(plain));
    EXPECT_EQ(parts.size(), 1);
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts.first().message,
              QStringLiteral("No links, addresses, or codes were found in this item."));

    actions.openNoteEditor(LibraryItem(linked));
    ASSERT_EQ(notes.size(), 1);
    const auto noteRequest = notes.first().at(0).value<LibraryNoteEditorRequest>();
    EXPECT_EQ(noteRequest.target, (NoteTagTarget{NoteTagTarget::Kind::clipboard, linked.id}));
    EXPECT_TRUE(actions.saveNote({noteRequest.target, QStringLiteral("Docs"), QStringLiteral("A note"),
                                  QStringList{QStringLiteral("web")}, false}));
    EXPECT_EQ(model().clipboardStore().entries().at(1).name, QStringLiteral("Docs"));
    EXPECT_FALSE(actions.saveNote(
        {{NoteTagTarget::Kind::snippet, QUuid::createUuid()}, QStringLiteral("x"), std::nullopt, {}, false}));
}

TEST_F(LibraryItemActionsTest, ASavedNoteAsksForTagsOnlyWhenToldAndOpeningTheSheetForgetsTheReport) {
    const ClipboardEntry entry = recordText(QStringLiteral("Quarterly numbers"));
    const NoteTagTarget target{NoteTagTarget::Kind::clipboard, entry.id};
    NoteTagCoordinator& tagging = model().noteTagCoordinator();

    ASSERT_TRUE(actions.saveNote({target, QString(), QStringLiteral("for the board"), {}, false}));
    EXPECT_FALSE(tagging.latest());
    // No model server runs in tests, so the request is refused as unavailable.
    ASSERT_TRUE(actions.saveNote({target, QString(), QStringLiteral("for the board"), {}, true}));
    EXPECT_EQ(tagging.latest(), (NoteTagReport{target, NoteTagOutcome::unavailable}));
    EXPECT_EQ(model().clipboardStore().entries().first().note, QStringLiteral("for the board"));

    actions.openNoteEditor(LibraryItem(model().clipboardStore().entries().first()));
    EXPECT_FALSE(tagging.latest());

    // A save that fails asks for nothing.
    EXPECT_FALSE(actions.saveNote({{NoteTagTarget::Kind::snippet, QUuid::createUuid()},
                                   QStringLiteral("x"),
                                   QStringLiteral("n"),
                                   {},
                                   true}));
    EXPECT_FALSE(tagging.latest());
}

TEST_F(LibraryItemActionsTest, WhileTheTutorialWaitsForThePracticeNoteOnlyItCanBeChosen) {
    model().beginOnboarding(false)->start();
    model().start();
    harness.copyFromAnotherApplication(AppModel::onboardingPracticeText);
    const ClipboardEntry other = recordText(QStringLiteral("Something else"));
    model().beginHistoryPresentation(HistorySelectionMode::copy, HistoryPresentationScope::all, true);
    ASSERT_TRUE(panel.showsOnboardingRecopyGuidance());
    const std::optional<QUuid> practice = panel.onboardingPracticeItemID();
    ASSERT_TRUE(practice.has_value());

    actions.choose(*itemWithID(other.id), LibraryChooseStyle::selectionMode);
    EXPECT_TRUE(completion.completions.isEmpty()) << "nothing written";
    EXPECT_EQ(panel.listState().selectedID(), practice);

    actions.choose(*itemWithID(*practice), LibraryChooseStyle::selectionMode);
    ASSERT_EQ(completion.completions.size(), 1);
    EXPECT_EQ(model().onboardingSession()->step(), OnboardingStep::done);
}

} // namespace
} // namespace corvalo
