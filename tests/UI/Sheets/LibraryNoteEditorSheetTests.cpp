#include "UI/DestructiveColor.h"
#include "UI/Details/TagChipsView.h"
#include "UI/Library/ActionButton.h"
#include "UI/SemanticColors.h"
#include "UI/Sheets/LibraryNoteEditorSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <tuple>

using namespace corvalo;

namespace {

// Counts every key that reaches it: a key press, or a shortcut of its window firing.
class PanelBehind : public QWidget {
public:
    PanelBehind() {
        resize(720, 760);
        auto* layout = new QVBoxLayout(this);
        search = new QLineEdit(this);
        layout->addWidget(search);
        layout->addStretch(1);
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_Escape),
              QKeySequence(Qt::CTRL | Qt::Key_Return)}) {
            auto* shortcut = new QShortcut(keys, this);
            QObject::connect(shortcut, &QShortcut::activated, this, [this] { ++shortcutsFired; });
        }
        search->installEventFilter(this);
    }

    void show() {
        QWidget::show();
        QApplication::setActiveWindow(this);
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
        search->setFocus();
    }

    QLineEdit* search = nullptr;
    int keysReceived = 0;
    int shortcutsFired = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++keysReceived;
        QWidget::keyPressEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            ++keysReceived;
        }
        return QWidget::eventFilter(watched, event);
    }
};

// The store's side: what it was asked to save, and whether it takes it.
struct Store {
    QList<LibraryNoteEditorSubmission> saved;
    bool accepts = true;

    LibraryNoteEditorSheet::SaveHandler handler() {
        return [this](const LibraryNoteEditorSubmission& submission) {
            saved.append(submission);
            return accepts;
        };
    }
};

LibraryNoteEditorRequest request(std::optional<QString> note = std::nullopt, QStringList tags = {},
                                 std::optional<QString> name = std::nullopt) {
    return LibraryNoteEditorRequest{QUuid::createUuid(),
                                    NoteTagTarget{NoteTagTarget::Kind::clipboard, QUuid::createUuid()},
                                    std::move(name), std::move(note), std::move(tags)};
}

class LibraryNoteEditorSheetTest : public ::testing::Test {
protected:
    void SetUp() override { panel.show(); }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    LibraryNoteEditorSheet* openSheet(const LibraryNoteEditorRequest& request, bool isAIAvailable = false) {
        auto* sheet = new LibraryNoteEditorSheet(request, isAIAvailable, store.handler(), &panel);
        sheet->open();
        return sheet;
    }
    // Closes the sheet of one case of a table before the next one opens.
    static void close(const QPointer<LibraryNoteEditorSheet>& sheet) {
        if (sheet != nullptr) {
            sheet->dismiss();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PanelBehind panel;
    Store store;
};

bool holdsFocus(const LibraryNoteEditorSheet& sheet) {
    return sheet.card()->isAncestorOf(QApplication::focusWidget());
}

TEST_F(LibraryNoteEditorSheetTest, TheCounterTurnsRedAndBlocksSavingOverTwoThousandUnits) {
    // The note's length counts UTF-16 units: an emoji takes two.
    const QString emoji = QString::fromUcs4(U"😀");
    const QList<std::tuple<QString, QString, bool>> notes = {
        {QString(2000, u'a'), QStringLiteral("2000 / 2000"), false},
        {emoji.repeated(1000), QStringLiteral("2000 / 2000"), false},
        {QString(1999, u'a') + emoji, QStringLiteral("2001 / 2000"), true},
    };
    for (const auto& [note, counter, over] : notes) {
        SCOPED_TRACE(counter.toStdString() + (over ? " over" : ""));
        store.saved.clear();
        LibraryNoteEditorSheet* sheet = openSheet(request());
        sheet->noteField()->setPlainText(note);

        EXPECT_EQ(sheet->counter()->text(), counter);
        const QPalette& colors = sheet->counter()->palette();
        EXPECT_EQ(colors.color(QPalette::WindowText),
                  over ? destructiveColor(colors) : SemanticColors::secondaryText(colors));
        EXPECT_EQ(sheet->saveButton()->isEnabled(), !over);

        QTest::keyClick(sheet->noteField(), Qt::Key_Return, Qt::MetaModifier);
        if (over) {
            QTest::keyClick(sheet->titleField(), Qt::Key_Return);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        }
        EXPECT_EQ(store.saved.size(), over ? 0 : 1);
        EXPECT_EQ(sheet->isVisible(), over);
        close(sheet);
    }
}

TEST_F(LibraryNoteEditorSheetTest, EditedTagsAreSavedNormalisedAndTheSheetCloses) {
    LibraryNoteEditorSheet* sheet =
        openSheet(request(QStringLiteral("Quarterly numbers"), {QStringLiteral("Old")}));
    QSignalSpy dismissed(sheet, &ModalChildSheet::dismissed);
    QPointer<LibraryNoteEditorSheet> alive(sheet);
    EXPECT_TRUE(sheet->tagChips()->isVisible());
    EXPECT_FALSE(sheet->tagField()->isVisible());

    QTest::mouseClick(sheet->tagEditButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->tagField()->isVisible());
    EXPECT_TRUE(sheet->tagField()->hasFocus());
    sheet->tagField()->selectAll();
    QTest::keyClicks(sheet->tagField(), QStringLiteral("Work, work ,  Home"));
    QTest::keyClick(sheet->tagField(), Qt::Key_Return);

    ASSERT_EQ(store.saved.size(), 1);
    EXPECT_EQ(store.saved.first().tags, QStringList({"Work", "Home"}));
    EXPECT_EQ(store.saved.first().note, QStringLiteral("Quarterly numbers"));
    EXPECT_EQ(dismissed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(LibraryNoteEditorSheetTest, ARefusedSaveKeepsTheSheetTheMessageAndEveryInput) {
    store.accepts = false;
    LibraryNoteEditorSheet* sheet = openSheet(request(std::nullopt, {QStringLiteral("Travel")}));
    QSignalSpy dismissed(sheet, &ModalChildSheet::dismissed);
    EXPECT_FALSE(sheet->saveFailedLabel()->isVisible());

    QTest::keyClicks(sheet->titleField(), QStringLiteral("  Boarding pass "));
    sheet->noteField()->setPlainText(QStringLiteral("Gate B12"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

    ASSERT_EQ(store.saved.size(), 1);
    EXPECT_EQ(store.saved.first().name, QStringLiteral("  Boarding pass ")) << "the title goes as typed";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_TRUE(sheet->saveFailedLabel()->isVisible());
    EXPECT_EQ(sheet->saveFailedLabel()->text(), LibraryNoteEditor::saveFailedMessage());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("  Boarding pass "));
    EXPECT_EQ(sheet->noteField()->toPlainText(), QStringLiteral("Gate B12"));
    EXPECT_EQ(sheet->tagChips()->tags(), QStringList({"Travel"}));

    // The card grew by the message and no more: centred, 460 wide, the buttons right
    // under the message and inside the card.
    const QWidget* card = sheet->card();
    EXPECT_EQ(card->width(), int(LibraryNoteEditor::width));
    EXPECT_NEAR(card->geometry().center().x(), panel.width() / 2, 1);
    const int messageBottom =
        sheet->saveFailedLabel()->mapTo(card, QPoint(0, sheet->saveFailedLabel()->height())).y();
    const int buttonsTop = sheet->saveButton()->mapTo(card, QPoint(0, 0)).y();
    EXPECT_LE(buttonsTop - messageBottom, int(LibraryNoteEditor::spacing) + 1);
    EXPECT_LE(sheet->saveButton()->mapTo(card, QPoint(0, sheet->saveButton()->height())).y(), card->height());

    sheet->noteField()->setPlainText(QStringLiteral("Gate B14"));
    EXPECT_FALSE(sheet->saveFailedLabel()->isVisible()) << "editing the note clears the message";
}

TEST_F(LibraryNoteEditorSheetTest, NoKeyPressedInTheSheetReachesThePanelBehindIt) {
    LibraryNoteEditorSheet* sheet = openSheet(request(QStringLiteral("note"), {QStringLiteral("a")}));
    QSignalSpy dismissed(sheet, &ModalChildSheet::dismissed);
    ASSERT_TRUE(sheet->titleField()->hasFocus()) << "the title field takes the focus";

    const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses = {
        {Qt::Key_K, Qt::ControlModifier},
        {Qt::Key_F5, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_PageDown, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_A, {}},
        {Qt::Key_F2, Qt::AltModifier},
    };
    for (QWidget* target :
         {static_cast<QWidget*>(sheet->titleField()), static_cast<QWidget*>(sheet->noteField())}) {
        target->setFocus();
        for (const auto& [key, modifiers] : presses) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        }
    }
    // Tab and Shift-Tab walk the sheet's controls, never out to the panel.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 3 == 0 ? Qt::Key_Backtab : Qt::Key_Tab,
                        i % 3 == 0 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(holdsFocus(*sheet)) << "after press " << i;
    }
    // A control that is not a text field leaves the keys to the sheet.
    sheet->autoTagsToggle()->setFocus();
    QTest::keyClick(sheet->autoTagsToggle(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(sheet->autoTagsToggle(), Qt::Key_F5);
    EXPECT_EQ(panel.keysReceived, 0);
    EXPECT_EQ(panel.shortcutsFired, 0);
    EXPECT_EQ(dismissed.count(), 0);

    // Escape is the sheet's Cancel, not the panel's.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(store.saved.isEmpty());
    EXPECT_EQ(panel.keysReceived, 0);
    EXPECT_EQ(panel.shortcutsFired, 0);
}

TEST_F(LibraryNoteEditorSheetTest, TabMovesBetweenTheFieldsAsTheSheetSays) {
    LibraryNoteEditorSheet* sheet = openSheet(request(std::nullopt, {QStringLiteral("a")}));
    ASSERT_TRUE(sheet->titleField()->hasFocus());
    QTest::keyClick(sheet->titleField(), Qt::Key_Tab);
    EXPECT_TRUE(sheet->noteField()->hasFocus());
    QTest::keyClick(sheet->noteField(), Qt::Key_Tab);
    EXPECT_TRUE(sheet->titleField()->hasFocus()) << "the tag field is closed";
    EXPECT_TRUE(sheet->noteField()->toPlainText().isEmpty()) << "Tab typed nothing";

    QTest::keyClick(sheet->titleField(), Qt::Key_T, Qt::MetaModifier);
    ASSERT_TRUE(sheet->tagField()->isVisible());
    EXPECT_TRUE(sheet->tagField()->hasFocus());
    QTest::keyClick(sheet->tagField(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(sheet->noteField()->hasFocus());
    QTest::keyClick(sheet->noteField(), Qt::Key_Tab);
    EXPECT_TRUE(sheet->tagField()->hasFocus());
    QTest::keyClick(sheet->tagField(), Qt::Key_T, Qt::MetaModifier);
    EXPECT_TRUE(sheet->tagChips()->isVisible());
    EXPECT_TRUE(sheet->noteField()->hasFocus());
}

TEST_F(LibraryNoteEditorSheetTest, ReturnThatConfirmsACompositionDoesNotSave) {
    LibraryNoteEditorSheet* sheet = openSheet(request());
    QInputMethodEvent composing(QStringLiteral("にほん"), {});
    QApplication::sendEvent(sheet->titleField(), &composing);
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    QTest::keyClick(sheet->titleField(), Qt::Key_Escape);
    EXPECT_TRUE(store.saved.isEmpty());
    EXPECT_TRUE(sheet->isVisible());

    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(sheet->titleField(), &committed);
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    ASSERT_EQ(store.saved.size(), 1);
    EXPECT_EQ(store.saved.first().name, QStringLiteral("日本"));
}

TEST_F(LibraryNoteEditorSheetTest, AutomaticTagsFollowTheModelsAvailability) {
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "model available" : "no model");
        store.saved.clear();
        LibraryNoteEditorSheet* sheet = openSheet(request(QStringLiteral("Old note")), available);
        QCheckBox* toggle = sheet->autoTagsToggle();
        EXPECT_FALSE(toggle->isChecked()) << "the stored note is unchanged";
        EXPECT_EQ(toggle->isEnabled(), available);
        EXPECT_EQ(toggle->toolTip(), sheet->editor().helpText() + QStringLiteral(" (⌘G)"));
        EXPECT_EQ(toggle->toolTip().contains(QStringLiteral("unavailable")), !available);
        EXPECT_FALSE(sheet->tagEditButton()->isVisible()) << "no tags, nothing to edit";
        EXPECT_TRUE(sheet->emptyTagsLabel()->isVisible());

        sheet->noteField()->setPlainText(QStringLiteral("A new note"));
        EXPECT_EQ(toggle->isChecked(), available);
        QTest::keyClick(sheet->noteField(), Qt::Key_Return, Qt::MetaModifier);
        ASSERT_EQ(store.saved.size(), 1);
        EXPECT_EQ(store.saved.first().generateTags, available);
        close(sheet);
    }
}

} // namespace
