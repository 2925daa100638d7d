#include "../Library/LibraryFixtures.h"

#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailActionRowsView.h"
#include "UI/Details/DetailHeaderView.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/DetailTextItem.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Details/RecognizedValueListView.h"
#include "UI/Details/ScreenshotDetailView.h"
#include "UI/Details/ScreenshotTextSectionView.h"
#include "UI/Details/SnippetDetailView.h"
#include "UI/Details/TagChipsView.h"
#include "UI/KeyHint.h"
#include "UI/Library/ActionButton.h"
#include "UI/Sheets/LibraryPartsChipsRowView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Section = DetailSection;
using Kind = ClipboardEntryPart::Kind;

// Each row's buttons as "title key", rows separated by "|", read off the widgets.
QStringList shownButtons(const DetailPaneView& view) {
    QStringList shown;
    for (const QList<ActionButton*>& row : view.actionRows()->buttons()) {
        if (!shown.isEmpty()) {
            shown.append(QStringLiteral("|"));
        }
        for (const ActionButton* button : row) {
            if (!button->isVisibleTo(&view)) {
                continue;
            }
            QString text = button->titleLabel()->text();
            if (button->keyHint() != nullptr && button->keyHint()->isVisibleTo(button)) {
                text += u' ' + button->keyHint()->value();
            }
            shown.append(text);
        }
    }
    return shown;
}

// The pane's sections less those the view shows only when there is something in them.
QList<Section> listedWithContent(QList<Section> sections) {
    sections.removeAll(Section::noteTagStatus);
    return sections;
}

void showActive(QWidget& view) {
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
}

TEST(ClipboardDetailViewTest, ShowsTheModelsSectionsAndButtonsInOrder) {
    ClipboardEntry annotated = textEntry(QStringLiteral("Meet at 5"), 1);
    annotated.sourceApplicationName = QStringLiteral("Mail");
    annotated.name = QStringLiteral("Meeting");
    annotated.tags = QStringList{QStringLiteral("work"), QStringLiteral("today")};
    annotated.note = QStringLiteral("Bring the slides");
    annotated.sourceContext =
        ClipboardSourceContext::normalized(QStringLiteral("Inbox"), QStringLiteral("https://mail.example"));

    const QStringList textButtons{"Copy ↩",          "Plain ⇧↩",          "Edit ⌃E",      "Delete ⌃D",   "|",
                                  "Copy a part… ⌃U", "Edit Details… ⌃⇧N", "Translate ⌃T", "Summarize ⌃S"};
    const QStringList imageButtons{"Copy ↩",
                                   "Edit Image ⌃E",
                                   "Delete ⌃D",
                                   "|",
                                   "Copy OCR Text ⌃O",
                                   "Copy a part… ⌃U",
                                   "Edit Details… ⌃⇧N",
                                   "|",
                                   "Retry OCR with Language… ⌃⇧L"};
    const struct {
        const char* name;
        ClipboardEntry entry;
        HistorySelectionMode mode;
        QList<Section> sections;
        QStringList buttons;
    } cases[] = {
        {"bare text",
         textEntry(QStringLiteral("hello"), 1),
         HistorySelectionMode::copy,
         {Section::header, Section::preview, Section::actions},
         textButtons},
        {"annotated text from a page in paste mode",
         annotated,
         HistorySelectionMode::paste,
         {Section::header, Section::nameHeading, Section::tagChips, Section::note, Section::sourceLine,
          Section::preview, Section::actions},
         {"Paste ↩", "Plain ⇧↩", "Edit ⌃E", "Delete ⌃D", "|", "Copy a part… ⌃U", "Edit Details… ⌃⇧N",
          "Translate ⌃T", "Summarize ⌃S"}},
        {"image while recognition runs",
         imageEntry(1),
         HistorySelectionMode::copy,
         {Section::header, Section::preview, Section::actions},
         imageButtons},
        {"image where nothing was read",
         imageEntry(1, QString()),
         HistorySelectionMode::copy,
         {Section::header, Section::preview, Section::actions},
         imageButtons},
        {"image with text",
         imageEntry(1, QStringLiteral("Invoice")),
         HistorySelectionMode::copy,
         {Section::header, Section::preview, Section::actions},
         {"Copy ↩", "Plain ⇧↩", "Edit Image ⌃E", "Delete ⌃D", "|", "Copy OCR Text ⌃O", "Copy a part… ⌃U",
          "Edit Details… ⌃⇧N", "Translate ⌃T", "Summarize ⌃S", "|", "Retry OCR with Language… ⌃⇧L"}},
        {"files",
         filesEntry({QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")}, 1),
         HistorySelectionMode::copy,
         {Section::header, Section::preview, Section::actions},
         {"Copy ↩", "Delete ⌃D", "|", "Copy a part… ⌃U", "Edit Details… ⌃⇧N"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardDetailPane pane = ClipboardDetailPane::make(ClipboardDetailInput{c.entry, c.mode});
        ClipboardDetailView view;
        view.resize(900, 700);
        view.setPane(pane);
        EXPECT_EQ(view.shownSections(), c.sections);
        EXPECT_EQ(view.shownSections(), listedWithContent(pane.sections));
        EXPECT_EQ(shownButtons(view), c.buttons);
        EXPECT_EQ(view.headerView()->titleText(),
                  c.entry.sourceApplicationName.value_or(QStringLiteral("Unknown app")));
        EXPECT_EQ(view.headerView()->showsKeptMark(), pane.header.isKept);
        EXPECT_FALSE(view.headerView()->dateText().isEmpty());
    }
}

TEST(ClipboardDetailViewTest, PreviewFollowsTheKind) {
    ClipboardDetailView view;
    view.resize(700, 600);

    ClipboardEntry withSource = textEntry(QStringLiteral("body"), 1);
    withSource.sourceContext =
        ClipboardSourceContext::normalized(QStringLiteral("Only a title"), std::nullopt);
    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{withSource}));
    EXPECT_EQ(view.sourceLine()->fullText(), QStringLiteral("Only a title"));
    EXPECT_EQ(view.textPreview()->textEdit()->toPlainText(), QStringLiteral("body"));
    EXPECT_TRUE(view.textPreview()->isVisibleTo(&view));

    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{imageEntry(1)}));
    EXPECT_FALSE(view.textPreview()->isVisibleTo(&view));
    EXPECT_EQ(view.recognizedText()->noteLabel()->fullText(), QStringLiteral("Reading text…"));
    EXPECT_FALSE(view.recognizedText()->textView()->isVisibleTo(&view));
    // No image address: no image, the recognised-text block stays.
    EXPECT_FALSE(view.imageView()->isVisibleTo(&view));
    EXPECT_TRUE(view.recognizedText()->isVisibleTo(&view));

    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{imageEntry(1, QString())}));
    EXPECT_EQ(view.recognizedText()->noteLabel()->fullText(), QStringLiteral("No readable text found"));

    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{imageEntry(1, QStringLiteral("   "))}));
    EXPECT_TRUE(view.recognizedText()->textView()->isVisibleTo(&view));
    EXPECT_FALSE(view.recognizedText()->noteLabel()->isVisibleTo(&view));
    EXPECT_LE(view.recognizedText()->textView()->maximumHeight(),
              int(ClipboardDetailPane::maximumRecognizedTextHeight));

    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{
        filesEntry({QStringLiteral("/home/me/a.txt"), QStringLiteral("/srv/b.pdf")}, 1)}));
    const QAbstractItemModel* files = view.fileList()->model();
    ASSERT_EQ(files->rowCount(), 2);
    EXPECT_EQ(files->index(0, 0).data().toString(), QStringLiteral("a.txt"));
    EXPECT_EQ(files->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("/home/me/a.txt"));
    EXPECT_FALSE(files->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(files->index(1, 0).data().toString(), QStringLiteral("b.pdf"));
    EXPECT_TRUE(view.fileList()->isVisibleTo(&view));

    // Another kind lets go of the files; the text view only ever holds what it shows.
    QString longText(ReadOnlyHistoryTextView::previewLimit * 3, QLatin1Char('x'));
    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{textEntry(longText, 1)}));
    EXPECT_EQ(files->rowCount(), 0);
    EXPECT_EQ(view.textPreview()->text().size(), ReadOnlyHistoryTextView::previewLimit + 1);
    EXPECT_EQ(view.textPreview()->textEdit()->toPlainText(), ReadOnlyHistoryTextView::previewText(longText));
    view.releaseContent();
    EXPECT_TRUE(view.textPreview()->text().isEmpty());
    EXPECT_TRUE(view.textPreview()->textEdit()->toPlainText().isEmpty());
}

TEST(ClipboardDetailViewTest, ControlsReportTheirActions) {
    ClipboardEntry entry = textEntry(QStringLiteral("text"), 1);
    entry.name = QStringLiteral("Named");
    entry.tags = QStringList{QStringLiteral("tag")};
    entry.note = QStringLiteral("note");
    ClipboardDetailView view;
    view.resize(900, 700);
    view.setPane(ClipboardDetailPane::make(
        ClipboardDetailInput{entry,
                             HistorySelectionMode::copy,
                             {},
                             true,
                             {ClipboardEntryPart{Kind::url, QStringLiteral("https://a.example")},
                              ClipboardEntryPart{Kind::url, QStringLiteral("https://b.example")},
                              ClipboardEntryPart{Kind::email, QStringLiteral("me@example.com")}}}));
    QSignalSpy actions(&view, &DetailPaneView::actionTriggered);
    QSignalSpy transforms(&view, &DetailPaneView::transformTriggered);
    QSignalSpy kinds(&view, &ClipboardDetailView::partKindOpened);

    QList<DetailAction> expected;
    for (const QList<ActionButton*>& row : view.actionRows()->buttons()) {
        for (ActionButton* button : row) {
            button->click();
        }
    }
    for (const DetailActionRow& row : view.pane().actionRows) {
        for (const DetailActionButton& button : row.buttons) {
            if (!button.transform) {
                expected.append(button.action);
            }
        }
    }
    QList<DetailAction> reported;
    for (const QList<QVariant>& call : actions) {
        reported.append(call.at(0).value<DetailAction>());
    }
    EXPECT_EQ(reported, expected);
    ASSERT_EQ(transforms.size(), 2);
    EXPECT_EQ(transforms.at(0).at(0).value<TransformDefinition>().id, QStringLiteral("translate"));
    EXPECT_EQ(transforms.at(1).at(0).value<TransformDefinition>().id, QStringLiteral("summarize"));

    // The name, a tag chip and the note open the details sheet.
    actions.clear();
    view.nameHeading()->click();
    ASSERT_FALSE(view.tagChips()->chips().isEmpty());
    view.tagChips()->chips().first()->click();
    view.notePreview()->click();
    ASSERT_EQ(actions.size(), 3);
    for (const QList<QVariant>& call : actions) {
        EXPECT_EQ(call.at(0).value<DetailAction>(), DetailAction::editDetails);
    }

    // One chip per kind with its count, then the picker's key.
    const QList<ActionButton*> chips = view.partsChips()->chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->titleLabel()->text(), QStringLiteral("Link 2"));
    EXPECT_EQ(chips.at(1)->titleLabel()->text(), QStringLiteral("Email 1"));
    EXPECT_EQ(view.partsChips()->keyHint()->value(), QStringLiteral("⌃U"));
    chips.at(1)->click();
    ASSERT_EQ(kinds.size(), 1);
    EXPECT_EQ(kinds.at(0).at(0).value<Kind>(), Kind::email);
}

TEST(ClipboardDetailViewTest, TheTaggingLineShowsOnlyWhileItReportsOnTheItem) {
    ClipboardDetailView view;
    view.resize(700, 600);
    const ClipboardEntry entry = textEntry(QStringLiteral("x"), 1);
    view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{entry}));
    EXPECT_FALSE(view.shownSections().contains(Section::noteTagStatus));

    const NoteTagTarget target{NoteTagTarget::Kind::clipboard, entry.id};
    view.setNoteTagStatus(
        LibraryNoteTagStatus::make(NoteTagReport{target, NoteTagOutcome::generating}, target));
    EXPECT_EQ(view.shownSections(),
              (QList<Section>{Section::header, Section::noteTagStatus, Section::preview, Section::actions}));
    EXPECT_TRUE(view.noteTagStatus()->isBusy());

    QSignalSpy actions(&view, &DetailPaneView::actionTriggered);
    view.setNoteTagStatus(LibraryNoteTagStatus::make(NoteTagReport{target, NoteTagOutcome::full}, target));
    EXPECT_FALSE(view.noteTagStatus()->isBusy());
    QTest::mouseClick(view.noteTagStatus(), Qt::LeftButton);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.at(0).at(0).value<DetailAction>(), DetailAction::editDetails);

    view.setNoteTagStatus(std::nullopt);
    EXPECT_FALSE(view.shownSections().contains(Section::noteTagStatus));
}

TEST(ClipboardDetailViewTest, SuperDigitsCopyTheFirstNineValues) {
    QStringList values;
    for (int index = 1; index <= 12; ++index) {
        values.append(QStringLiteral("value %1").arg(index));
    }
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "shortcuts enabled" : "palette open");
        ClipboardDetailView view;
        view.resize(700, 700);
        view.setPane(ClipboardDetailPane::make(ClipboardDetailInput{
            textEntry(QStringLiteral("x"), 1), HistorySelectionMode::copy, values, enabled}));
        RecognizedValueListView* list = view.recognizedValues();
        ASSERT_TRUE(list->isVisibleTo(&view));
        ASSERT_EQ(list->buttons().size(), 12);
        // The badges stay whether or not the keys work.
        for (int index = 0; index < 12; ++index) {
            const KeyHint* badge = list->buttons().at(index)->keyHint();
            if (index < 9) {
                ASSERT_TRUE(badge->isVisibleTo(list->buttons().at(index)));
                EXPECT_EQ(badge->value(), QStringLiteral("⌃%1").arg(index + 1));
            } else {
                EXPECT_FALSE(badge->isVisibleTo(list->buttons().at(index)));
            }
        }
        // A long list scrolls inside its limit.
        EXPECT_LE(list->height(), int(RecognizedValueList::maximumHeight));

        showActive(view);
        QSignalSpy used(&view, &ClipboardDetailView::semanticValueActivated);
        // Super with the digit, and Ctrl with it where the desktop keeps Super.
        for (const Qt::KeyboardModifier modifier : {Qt::MetaModifier, Qt::ControlModifier}) {
            used.clear();
            for (int digit = 1; digit <= 9; ++digit) {
                QTest::keyClick(&view, Qt::Key(Qt::Key_0 + digit), modifier);
            }
            QTest::keyClick(&view, Qt::Key_0, modifier);
            QStringList copied;
            for (const QList<QVariant>& call : used) {
                copied.append(call.at(0).toString());
            }
            EXPECT_EQ(copied, enabled ? values.first(9) : QStringList()) << modifier;
        }

        // Every value is still a click away.
        used.clear();
        list->buttons().at(11)->click();
        ASSERT_EQ(used.size(), 1);
        EXPECT_EQ(used.at(0).at(0).toString(), QStringLiteral("value 12"));
    }
}

TEST(TagChipsViewTest, ChipsThatDoNotFitBecomeOneOverflowChip) {
    QStringList tags;
    for (int index = 0; index < 20; ++index) {
        tags.append(QStringLiteral("tag-%1").arg(index));
    }
    TagChipsView chips;
    chips.setTags(tags);
    chips.resize(200, chips.heightForWidth(200));
    chips.show();

    const TagChipFit& fit = chips.fit();
    ASSERT_TRUE(fit.overflowText);
    const int hidden = int(tags.size()) - fit.visibleTagCount;
    EXPECT_EQ(*fit.overflowText, QStringLiteral("+%1").arg(hidden));
    EXPECT_EQ(fit.overflowAccessibilityLabel, tags.sliced(fit.visibleTagCount).join(QStringLiteral(", ")));
    ASSERT_EQ(chips.chips().size(), fit.visibleTagCount + 1);
    EXPECT_EQ(chips.chips().last()->accessibleName(), *fit.overflowAccessibilityLabel);
    // Three rows at most, every chip inside the view, and a chip is as wide as its text needs.
    for (const QAbstractButton* chip : chips.chips()) {
        EXPECT_LE(chip->geometry().bottom(), int(LibraryItemTagChips::maximumHeight));
        EXPECT_LE(chip->geometry().right(), chips.width());
    }
    const QFontMetrics metrics(chips.font());
    EXPECT_GE(chips.chips().first()->width(), metrics.horizontalAdvance(tags.first()));
    EXPECT_LE(chips.height(), int(LibraryItemTagChips::maximumHeight));

    // Wide enough, every tag shows and nothing overflows.
    chips.resize(4000, chips.heightForWidth(4000));
    EXPECT_FALSE(chips.fit().overflowText);
    EXPECT_EQ(chips.chips().size(), tags.size());
    EXPECT_EQ(chips.height(), int(LibraryItemTagChips::chipHeight));
}

ScreenshotDetailPane screenshotPane(const ScreenshotEntry& shot, bool formatter = false,
                                    const QUrl& image = QUrl()) {
    return ScreenshotDetailPane::make(
        ScreenshotDetailInput{shot, HistorySelectionMode::copy, {}, image, formatter});
}

TEST(ScreenshotDetailViewTest, ShowsTheModelsSectionsAndButtonsInOrder) {
    ScreenshotEntry named = screenshot(1, QStringLiteral("Total 42"));
    named.name = QStringLiteral("Receipt");
    const QStringList alwaysShown{"Copy ↩",
                                  "Edit Image ⌃E",
                                  "Delete ⌃D",
                                  "|",
                                  "Copy OCR Text ⌃O",
                                  "Copy a part… ⌃U",
                                  "Edit Details… ⌃⇧N",
                                  "Pin ⌃⇧P",
                                  "Save ⌃⇧E",
                                  "|",
                                  "Retry OCR with Language… ⌃⇧L"};
    const struct {
        const char* name;
        ScreenshotEntry shot;
        QList<Section> sections;
        QStringList buttons;
        QString note; // the reading or nothing-read note, or empty for the text
    } cases[] = {
        {"recognition not run",
         screenshot(1),
         {Section::header, Section::recognizedText, Section::actions},
         alwaysShown,
         QStringLiteral("Reading text…")},
        {"nothing read",
         screenshot(1, QString()),
         {Section::header, Section::recognizedText, Section::actions},
         alwaysShown,
         QStringLiteral("No readable text found")},
        {"named with text",
         named,
         {Section::header, Section::nameHeading, Section::recognizedText, Section::actions},
         {"Copy ↩", "Plain ⇧↩", "Edit Image ⌃E", "Delete ⌃D", "|", "Copy OCR Text ⌃O", "Copy a part… ⌃U",
          "Edit Details… ⌃⇧N", "Pin ⌃⇧P", "Save ⌃⇧E", "Summarize ⌃S", "|", "Retry OCR with Language… ⌃⇧L"},
         QString()},
    };
    ScreenshotTableFormatChoice choice;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenshotDetailPane pane = screenshotPane(c.shot);
        ScreenshotDetailView view(&choice);
        view.resize(900, 700);
        view.setPane(pane);
        // No readable image file: the image section stays out.
        EXPECT_EQ(view.shownSections(), c.sections);
        QList<Section> listed = listedWithContent(pane.sections);
        listed.removeAll(Section::image);
        EXPECT_EQ(view.shownSections(), listed);
        EXPECT_EQ(shownButtons(view), c.buttons);
        EXPECT_EQ(view.headerView()->titleText(), QStringLiteral("Screenshot"));
        const RecognizedTextBlockView* block = view.textSection()->block();
        if (c.note.isEmpty()) {
            EXPECT_TRUE(view.textSection()->heading()->isVisibleTo(&view));
            EXPECT_EQ(block->textView()->textEdit()->toPlainText(), *c.shot.recognizedText);
        } else {
            EXPECT_FALSE(view.textSection()->heading()->isVisibleTo(&view));
            EXPECT_EQ(block->noteLabel()->fullText(), c.note);
        }
        // Without a table there is no format menu, no Copy button and no ⌃C.
        EXPECT_FALSE(view.textSection()->formatMenu()->isVisibleTo(&view));
        EXPECT_FALSE(view.textSection()->copyButton()->isVisibleTo(&view));
        EXPECT_FALSE(view.textSection()->copyShortcut()->isEnabled());
        EXPECT_FALSE(view.textSection()->requestCopy());
    }
}

TEST(ScreenshotDetailViewTest, TableExportUsesTheChosenFormatAcrossScreenshots) {
    ScreenshotEntry first = screenshot(1, QStringLiteral("a b"));
    first.table = RecognizedTable{{{QStringLiteral("a"), QStringLiteral("b")}}};
    ScreenshotEntry second = screenshot(2, QStringLiteral("c d"));
    second.table = RecognizedTable{{{QStringLiteral("c"), QStringLiteral("d")}}};

    ScreenshotTableFormatChoice choice;
    ScreenshotDetailView view(&choice);
    view.resize(900, 700);

    // Until tables can be rendered in every format, the menu offers "Text" alone.
    view.setPane(screenshotPane(first, false));
    QComboBox* menu = view.textSection()->formatMenu();
    ASSERT_EQ(menu->count(), 1);
    EXPECT_EQ(menu->itemText(0), QStringLiteral("Text"));

    view.setPane(screenshotPane(first, true));
    QStringList labels;
    for (int index = 0; index < menu->count(); ++index) {
        labels.append(menu->itemText(index));
    }
    EXPECT_EQ(labels, (QStringList{"Text", "TSV", "CSV", "Markdown", "JSON", "HTML", "XML"}));
    EXPECT_EQ(menu->currentText(), QStringLiteral("Text"));
    EXPECT_EQ(view.textSection()->copyButton()->keyHint()->value(), QStringLiteral("⌃C"));

    QSignalSpy copies(&view, &ScreenshotDetailView::formattedOCRCopyRequested);
    menu->setCurrentIndex(2);
    Q_EMIT menu->activated(2);
    view.textSection()->copyButton()->click();
    showActive(view);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(view.textSection()->requestCopy());
    ASSERT_EQ(copies.size(), 3);
    for (const QList<QVariant>& call : copies) {
        EXPECT_EQ(call.at(0).value<DocumentOutputFormat>(), DocumentOutputFormat::csv);
    }

    // The choice carries over to the next screenshot, and starts again after another kind.
    view.setPane(screenshotPane(second, true));
    EXPECT_EQ(menu->currentText(), QStringLiteral("CSV"));
    choice.detailShown(LibraryItemKind::clipboard);
    view.setPane(screenshotPane(first, true));
    EXPECT_EQ(menu->currentText(), QStringLiteral("Text"));
}

TEST(ScreenshotDetailViewTest, PinAndSaveAreReportedForTheModel) {
    ScreenshotTableFormatChoice choice;
    ScreenshotDetailView view(&choice);
    view.setPane(screenshotPane(screenshot(1)));
    QSignalSpy actions(&view, &DetailPaneView::actionTriggered);
    for (ActionButton* button : view.actionRows()->buttons().at(1)) {
        if (button->titleLabel()->text() == u"Pin" || button->titleLabel()->text() == u"Save") {
            button->click();
        }
    }
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0).at(0).value<DetailAction>(), DetailAction::pinScreenshot);
    EXPECT_EQ(actions.at(1).at(0).value<DetailAction>(), DetailAction::saveScreenshot);
}

TEST(SnippetDetailViewTest, ShowsTheModelsSectionsAndButtonsInOrder) {
    SnippetEntry plain = snippet(QStringLiteral("Greeting"), QStringLiteral("Hello there"), 3);
    SnippetEntry annotated = plain;
    annotated.tags = QStringList{QStringLiteral("mail")};
    annotated.note = QStringLiteral("for customers");
    const QStringList buttons{"Copy ↩", "Plain ⇧↩",          "Edit ⌃E",     "Delete ⌃D",
                              "|",      "Edit Details… ⌃⇧N", "Translate ⌃T"};
    const struct {
        const char* name;
        SnippetEntry entry;
        QList<Section> sections;
    } cases[] = {
        {"plain", plain, {Section::header, Section::text, Section::actions}},
        {"tagged and noted",
         annotated,
         {Section::header, Section::tagChips, Section::note, Section::text, Section::actions}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SnippetDetailPane pane = SnippetDetailPane::make(c.entry, HistorySelectionMode::copy);
        SnippetDetailView view;
        view.resize(800, 600);
        view.setPane(pane);
        EXPECT_EQ(view.shownSections(), c.sections);
        EXPECT_EQ(view.shownSections(), listedWithContent(pane.sections));
        EXPECT_EQ(shownButtons(view), buttons);
        EXPECT_EQ(view.headerView()->titleText(), QStringLiteral("Greeting"));
        // Snippets are never pruned, so they never carry the kept mark.
        EXPECT_FALSE(view.headerView()->showsKeptMark());
        EXPECT_EQ(view.textView()->textEdit()->toPlainText(), QStringLiteral("Hello there"));
    }
}

TEST(ReadOnlyHistoryTextViewTest, LongTextsShowABoundedPreview) {
    // Five million characters, and an emoji straddling the limit.
    QString huge(ReadOnlyHistoryTextView::previewLimit - 1, u'a');
    huge += QStringLiteral("😀");
    huge += QString(5'000'000, u'b');
    const QString shown = ReadOnlyHistoryTextView::previewText(huge);
    EXPECT_EQ(shown, huge.first(ReadOnlyHistoryTextView::previewLimit - 1) + QStringLiteral("\n…"));
    EXPECT_EQ(ReadOnlyHistoryTextView::previewText(QStringLiteral("short")), QStringLiteral("short"));

    ClipboardDetailView clipboard;
    clipboard.resize(700, 600);
    clipboard.setPane(ClipboardDetailPane::make(ClipboardDetailInput{textEntry(huge, 1)}));
    EXPECT_EQ(clipboard.textPreview()->textEdit()->toPlainText(), shown);
    // The pane keeps no more of the text than it shows (and one unit to see it goes on).
    EXPECT_EQ(clipboard.textPreview()->text(), huge.first(ReadOnlyHistoryTextView::previewLimit + 1));

    SnippetDetailView snippetView;
    snippetView.setPane(
        SnippetDetailPane::make(snippet(QStringLiteral("Big"), huge, 1), HistorySelectionMode::copy));
    EXPECT_EQ(snippetView.textView()->textEdit()->toPlainText(), shown);
}

TEST(ReadOnlyHistoryTextViewTest, KeepsTheScrollPositionUntilTheTextChanges) {
    QStringList lines;
    for (int index = 0; index < 400; ++index) {
        lines.append(QStringLiteral("line %1").arg(index));
    }
    ReadOnlyHistoryTextView view({});
    view.resize(300, 200);
    view.show();
    view.setText(lines.join(u'\n'));
    QScrollBar* bar = view.textEdit()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int position = bar->value();

    view.setText(lines.join(u'\n'));
    EXPECT_EQ(bar->value(), position);
    view.setText(lines.mid(1).join(u'\n'));
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
