#include "../Library/LibraryFixtures.h"

#include "UI/Sheets/LibraryNoteEditor.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Field = LibraryNoteEditor::Field;

// The store's side of the sheet: it records what it was asked to save and answers as told.
struct SaveLog {
    QList<LibraryNoteEditorSubmission> submissions;
    bool accepts = true;
    int cancels = 0;

    LibraryNoteEditor::Callbacks callbacks() {
        return {[this](const LibraryNoteEditorSubmission& submission) {
                    submissions.append(submission);
                    return accepts;
                },
                [this] { ++cancels; }};
    }
};

LibraryNoteEditorRequest request(std::optional<QString> note = std::nullopt, QStringList tags = {},
                                 std::optional<QString> name = std::nullopt) {
    return LibraryNoteEditorRequest{QUuid::createUuid(),
                                    NoteTagTarget{NoteTagTarget::Kind::clipboard, QUuid::createUuid()},
                                    std::move(name), std::move(note), std::move(tags)};
}

const LibraryKeyPress returnKey{Qt::Key_Return, {}, QStringLiteral("\r")};
const LibraryKeyPress superReturn{Qt::Key_Return, Qt::MetaModifier, QStringLiteral("\r")};
const LibraryKeyPress controlReturn{Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r")};
const LibraryKeyPress tab{Qt::Key_Tab, {}, QStringLiteral("\t")};
const LibraryKeyPress shiftTab{Qt::Key_Backtab, Qt::ShiftModifier, {}};
const LibraryKeyPress escape{Qt::Key_Escape, {}, QStringLiteral("\x1b")};
const LibraryKeyPress superG{Qt::Key_G, Qt::MetaModifier, QStringLiteral("g")};
const LibraryKeyPress superT{Qt::Key_T, Qt::MetaModifier, QStringLiteral("t")};

TEST(LibraryNoteEditorTest, TheCounterCountsUTF16UnitsAndBlocksSavingOverTheLimit) {
    const struct {
        const char* name;
        QString note;
        QString counter;
        bool over;
    } cases[] = {
        {"empty", QString(), "0 / 2000", false},
        {"exactly the limit", QString(2000, u'a'), "2000 / 2000", false},
        {"1000 characters of two units", QString::fromUcs4(U"😀").repeated(1000), "2000 / 2000", false},
        {"one unit more", QString(2001, u'a'), "2001 / 2000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLog log;
        LibraryNoteEditor editor(request(), true, log.callbacks());
        editor.setNote(c.note);
        EXPECT_EQ(editor.noteLengthText(), c.counter);
        EXPECT_EQ(editor.isNoteOverLimit(), c.over);
        EXPECT_EQ(editor.canSave(), !c.over);
        // ⌘↩ in any field and the Save button alike.
        for (const Field field : {Field::name, Field::note, Field::tags}) {
            EXPECT_TRUE(editor.handleKeyPress(field, superReturn));
        }
        EXPECT_EQ(editor.save(), !c.over);
        EXPECT_EQ(log.submissions.size(), c.over ? 0 : 4);
        EXPECT_FALSE(editor.saveFailed()); // over the limit is not a failure, just no save
    }
}

TEST(LibraryNoteEditorTest, SavesTheTitleAsTypedAndTheNoteAndTagsNormalised) {
    SaveLog log;
    const LibraryNoteEditorRequest opening = request(std::nullopt, {QStringLiteral("Old")});
    LibraryNoteEditor editor(opening, false, log.callbacks());
    EXPECT_EQ(editor.tagText(), QStringLiteral("Old"));
    editor.setName(QStringLiteral("  Trip  "));
    editor.setNote(QStringLiteral("\n  Flights booked  \n"));
    editor.setTagText(QStringLiteral("Work, work ,  Home"));
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(log.submissions.size(), 1);
    EXPECT_EQ(log.submissions.first(),
              (LibraryNoteEditorSubmission{
                  opening.target, QStringLiteral("  Trip  "), QStringLiteral("Flights booked"),
                  QStringList{QStringLiteral("Work"), QStringLiteral("Home")}, false}));

    // Emptied tags and note are saved as none.
    editor.setTagText(QStringLiteral(" , "));
    editor.setNote(QStringLiteral("   "));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(log.submissions.last().tags, QStringList());
    EXPECT_EQ(log.submissions.last().note, std::nullopt);
}

TEST(LibraryNoteEditorTest, AutomaticTagsDefaultToAChangedNote) {
    SaveLog log;
    LibraryNoteEditor editor(request(QStringLiteral("Stored note")), true, log.callbacks());
    EXPECT_FALSE(editor.generateTags()); // the same note
    EXPECT_TRUE(editor.isAutoTagsToggleEnabled());
    editor.setNote(QStringLiteral("Stored note, longer"));
    EXPECT_TRUE(editor.generateTags());
    editor.setNote(QStringLiteral("  Stored note "));
    EXPECT_FALSE(editor.generateTags()); // compared once normalised
    editor.setNote(QString());
    EXPECT_FALSE(editor.generateTags());
    EXPECT_FALSE(editor.isAutoTagsToggleEnabled());
    EXPECT_FALSE(editor.handleKeyPress(Field::note, superG)); // ⌘G only while the box is enabled

    // A choice by hand sticks through note changes, until the tags are edited by hand.
    editor.setNote(QStringLiteral("New"));
    EXPECT_TRUE(editor.handleKeyPress(Field::note, superG));
    EXPECT_FALSE(editor.generateTags());
    editor.setNote(QStringLiteral("Newer"));
    EXPECT_FALSE(editor.generateTags());
    editor.setGenerateTags(true);
    editor.setTagText(QStringLiteral("a"));
    EXPECT_FALSE(editor.generateTags());
    editor.setGenerateTags(true);
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(log.submissions.last().generateTags);

    // A new note on an item without one counts as changed.
    LibraryNoteEditor fresh(request(), true, log.callbacks());
    fresh.setNote(QStringLiteral("x"));
    EXPECT_TRUE(fresh.generateTags());
}

TEST(LibraryNoteEditorTest, WithoutTheModelNoTagsAreAskedFor) {
    SaveLog log;
    LibraryNoteEditor editor(request(), false, log.callbacks());
    editor.setNote(QStringLiteral("A new note"));
    EXPECT_FALSE(editor.generateTags());
    EXPECT_FALSE(editor.isAutoTagsToggleEnabled());
    EXPECT_EQ(
        editor.helpText(),
        QStringLiteral("The on-device model is unavailable. You can still edit notes and existing tags."));
    editor.setGenerateTags(true);
    ASSERT_TRUE(editor.save());
    EXPECT_FALSE(log.submissions.last().generateTags);

    LibraryNoteEditor available(request(), true, log.callbacks());
    EXPECT_EQ(
        available.helpText(),
        QStringLiteral("After saving, AI reads your whole note to add tags. You can edit the results."));
    EXPECT_EQ(available.autoTagsTooltip(), available.helpText() + QStringLiteral(" (⌘G)"));
}

TEST(LibraryNoteEditorTest, ARefusedSaveKeepsTheInputAndSaysSo) {
    SaveLog log;
    log.accepts = false;
    LibraryNoteEditor editor(request(QStringLiteral("n")), true, log.callbacks());
    editor.setName(QStringLiteral("Title"));
    editor.setNote(QStringLiteral("note"));
    editor.setTagText(QStringLiteral("a, b"));
    EXPECT_FALSE(editor.save());
    EXPECT_TRUE(editor.saveFailed());
    EXPECT_EQ(editor.name(), QStringLiteral("Title"));
    EXPECT_EQ(editor.note(), QStringLiteral("note"));
    EXPECT_EQ(editor.tagText(), QStringLiteral("a, b"));
    EXPECT_EQ(LibraryNoteEditor::saveFailedMessage(),
              QStringLiteral("Could not save the details. The item may be gone, or storage may be full or "
                             "unavailable. Your changes are still here."));

    // Title and tags edits leave the message; a note edit takes it away.
    editor.setName(QStringLiteral("Title 2"));
    editor.setTagText(QStringLiteral("a"));
    EXPECT_TRUE(editor.saveFailed());
    editor.setNote(QStringLiteral("note 2"));
    EXPECT_FALSE(editor.saveFailed());

    EXPECT_FALSE(editor.save());
    EXPECT_TRUE(editor.saveFailed());
    log.accepts = true;
    EXPECT_TRUE(editor.save());
    EXPECT_FALSE(editor.saveFailed());
    EXPECT_EQ(log.submissions.size(), 3);
}

TEST(LibraryNoteEditorTest, TheSheetMayCloseFromWithinItsSave) {
    // The presenter closes the sheet as soon as the store took the input; here after one
    // refusal, so that the editor has a failure to clear.
    QPointer<LibraryNoteEditor> editor;
    bool accepts = false;
    LibraryNoteEditor::Callbacks callbacks{[&](const LibraryNoteEditorSubmission&) {
                                               if (accepts) {
                                                   delete editor.data();
                                               }
                                               return accepts;
                                           },
                                           {}};
    editor = new LibraryNoteEditor(request(), true, callbacks);
    EXPECT_FALSE(editor->save());
    ASSERT_TRUE(editor->saveFailed());
    accepts = true;
    EXPECT_TRUE(editor->save());
    EXPECT_TRUE(editor.isNull());
}

TEST(LibraryNoteEditorTest, NothingSavesOrCancelsWhileAnInputMethodComposes) {
    SaveLog log;
    LibraryNoteEditor editor(request(), true, log.callbacks());
    editor.setComposing(true);
    // Return, Escape and Tab go to the input method.
    EXPECT_FALSE(editor.handleKeyPress(Field::name, returnKey));
    EXPECT_FALSE(editor.handleKeyPress(Field::note, superReturn));
    EXPECT_FALSE(editor.handleKeyPress(Field::tags, escape));
    EXPECT_FALSE(editor.handleKeyPress(Field::name, tab));
    EXPECT_FALSE(editor.save());
    editor.cancel();
    EXPECT_TRUE(log.submissions.isEmpty());
    EXPECT_EQ(log.cancels, 0);

    editor.setComposing(false);
    EXPECT_TRUE(editor.handleKeyPress(Field::name, returnKey));
    EXPECT_EQ(log.submissions.size(), 1);
    EXPECT_TRUE(editor.handleKeyPress(Field::note, escape));
    EXPECT_EQ(log.cancels, 1);
}

TEST(LibraryNoteEditorTest, ReturnSubmitsTheFieldsButStartsALineInTheNote) {
    SaveLog log;
    LibraryNoteEditor editor(request(), true, log.callbacks());
    EXPECT_FALSE(editor.handleKeyPress(Field::note, returnKey));
    EXPECT_TRUE(log.submissions.isEmpty());
    EXPECT_TRUE(editor.handleKeyPress(Field::tags, returnKey));
    EXPECT_TRUE(editor.handleKeyPress(Field::note, superReturn));
    // Ctrl+Return saves from the note as well, where the desktop keeps Super+Return.
    EXPECT_TRUE(editor.handleKeyPress(Field::note, controlReturn));
    EXPECT_EQ(log.submissions.size(), 3);
}

TEST(LibraryNoteEditorTest, TabOrder) {
    const struct {
        Field from;
        bool backwards;
        bool editingTags;
        std::optional<Field> to;
    } table[] = {
        {Field::name, false, false, Field::note}, {Field::name, true, false, std::nullopt},
        {Field::note, false, false, Field::name}, {Field::note, false, true, Field::tags},
        {Field::note, true, true, Field::name},   {Field::tags, true, true, Field::note},
        {Field::tags, false, true, std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(::testing::Message() << int(row.from) << row.backwards << row.editingTags);
        EXPECT_EQ(LibraryNoteEditor::tabTarget(row.from, row.backwards, row.editingTags), row.to);
    }

    SaveLog log;
    LibraryNoteEditor editor(request(std::nullopt, {QStringLiteral("a")}), true, log.callbacks());
    QSignalSpy focus(&editor, &LibraryNoteEditor::focusRequested);
    editor.shown();
    EXPECT_TRUE(editor.handleKeyPress(Field::name, tab));
    EXPECT_TRUE(editor.handleKeyPress(Field::note, tab));
    EXPECT_TRUE(editor.handleKeyPress(Field::note, LibraryKeyPress{Qt::Key_Tab, {}, QString(QChar(0x19))}));
    // Tab with a command key held is the control's own business.
    EXPECT_FALSE(editor.handleKeyPress(Field::name, LibraryKeyPress{Qt::Key_Tab, Qt::ControlModifier, {}}));
    EXPECT_FALSE(editor.handleKeyPress(Field::name, shiftTab));
    EXPECT_TRUE(editor.handleKeyPress(Field::note, superT)); // opens the tag field
    EXPECT_TRUE(editor.handleKeyPress(Field::tags, shiftTab));
    QList<Field> focused;
    for (const QList<QVariant>& signal : focus) {
        focused.append(signal.first().value<Field>());
    }
    EXPECT_EQ(focused,
              (QList<Field>{Field::name, Field::note, Field::name, Field::name, Field::tags, Field::note}));
}

TEST(LibraryNoteEditorTest, TagEditingNeedsTags) {
    SaveLog log;
    LibraryNoteEditor untagged(request(), true, log.callbacks());
    EXPECT_FALSE(untagged.showsTagEditButton());
    EXPECT_EQ(untagged.tagBody(), LibraryNoteEditor::TagBody::empty);
    EXPECT_FALSE(untagged.handleKeyPress(Field::note, superT));
    untagged.toggleTagEditing();
    EXPECT_FALSE(untagged.isEditingTags());

    LibraryNoteEditor tagged(request(std::nullopt, {QStringLiteral("Work"), QStringLiteral("Home")}), true,
                             log.callbacks());
    EXPECT_EQ(tagged.tagBody(), LibraryNoteEditor::TagBody::chips);
    EXPECT_EQ(tagged.normalizedTags(), (QStringList{"Work", "Home"}));
    EXPECT_EQ(tagged.tagEditButtonLabel().title, QStringLiteral("Edit"));
    tagged.toggleTagEditing();
    EXPECT_EQ(tagged.tagBody(), LibraryNoteEditor::TagBody::field);
    EXPECT_EQ(tagged.focusedField(), Field::tags);
    EXPECT_EQ(tagged.tagEditButtonLabel().title, QStringLiteral("Done"));
    // Emptying the text keeps the button: the item had tags.
    tagged.setTagText(QString());
    EXPECT_TRUE(tagged.showsTagEditButton());
    tagged.toggleTagEditing();
    EXPECT_EQ(tagged.tagBody(), LibraryNoteEditor::TagBody::empty);
    EXPECT_EQ(tagged.focusedField(), Field::note);
    // Not while an input method composes.
    tagged.setComposing(true);
    tagged.toggleTagEditing();
    EXPECT_FALSE(tagged.isEditingTags());
}

TEST(LibraryNoteEditorRequestTest, StartsFromTheItemsStoredValues) {
    SnippetEntry entry = snippet(QStringLiteral("Signature"), QStringLiteral("Best"), 1);
    entry.note = QStringLiteral("for mail");
    entry.tags = QStringList{QStringLiteral("mail"), QStringLiteral("work")};
    const LibraryNoteEditorRequest opening = LibraryNoteEditorRequest::make(LibraryItem(entry));
    EXPECT_EQ(opening.target, (NoteTagTarget{NoteTagTarget::Kind::snippet, entry.id}));
    EXPECT_EQ(opening.currentName, QStringLiteral("Signature"));
    EXPECT_EQ(opening.currentNote, QStringLiteral("for mail"));
    EXPECT_EQ(opening.currentTags, entry.tags);
    EXPECT_NE(opening, LibraryNoteEditorRequest::make(LibraryItem(entry)));

    SaveLog log;
    LibraryNoteEditor editor(opening, true, log.callbacks());
    EXPECT_EQ(editor.name(), QStringLiteral("Signature"));
    EXPECT_EQ(editor.note(), QStringLiteral("for mail"));
    EXPECT_EQ(editor.tagText(), QStringLiteral("mail, work"));

    EXPECT_EQ(noteTagTarget(LibraryItem(screenshot(1))).kind, NoteTagTarget::Kind::screenshot);
    const ClipboardEntry text = textEntry(QStringLiteral("x"), 1);
    EXPECT_EQ(noteTagTarget(LibraryItem(text)), (NoteTagTarget{NoteTagTarget::Kind::clipboard, text.id}));
}

} // namespace
