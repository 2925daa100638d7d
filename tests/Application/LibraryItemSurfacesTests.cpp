// What the library's keys open on an item, in the real panel offscreen: the inline
// editor in the detail pane's place, the parts picker and the title, note and tags
// sheet, and what each of them hands back.
#include "LibraryPanelFixture.h"

#include "Clipboard/ClipboardController.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailActionRowsView.h"
#include "UI/Details/DetailTextItem.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Details/ScreenshotDetailView.h"
#include "UI/Details/ScreenshotTextSectionView.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryEditorView.h"
#include "UI/Library/LibraryItemActions.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibraryPartsResolver.h"
#include "UI/Library/LibrarySheetPresenter.h"
#include "UI/Sheets/OCRLanguageRetrySheet.h"
#include "UI/Sheets/LibraryNoteEditorSheet.h"
#include "UI/Sheets/ModalChildSheet.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

class LibraryItemSurfacesTest : public testing::LibraryPanelFixture {
protected:
    // Opens the library to paste over the newest item and waits for the search field.
    void openLibrary() { LibraryPanelFixture::openLibrary(HistorySelectionMode::paste); }
};

TEST_F(LibraryItemSurfacesTest, TheInlineEditorTakesTheDetailPanesPlaceAndPastesTheEditedText) {
    harness.model->clipboardStore().recordText(QStringLiteral("Dear team"), QStringLiteral("Mail"));
    openLibrary();
    LibraryEditorView* editorView = coordinator.editorView();
    ASSERT_NE(editorView, nullptr);
    EXPECT_FALSE(editorView->isVisible());

    press(searchField(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(editorView->isVisible());
    EXPECT_FALSE(coordinator.historyPanel()->view()->detailFrame()->isVisible());
    EXPECT_EQ(editorView->textEdit()->toPlainText(), QStringLiteral("Dear team"));
    EXPECT_FALSE(editorView->saveButton()->isVisible()) << "a clipboard text is only pasted";
    EXPECT_FALSE(editorView->nameField()->isVisible());

    editorView->textEdit()->selectAll();
    QTest::keyClicks(editorView->textEdit(), QStringLiteral("  "));
    EXPECT_FALSE(editorView->pasteButton()->isEnabled()) << "nothing to paste";
    QTest::keyClicks(editorView->textEdit(), QStringLiteral("Dear all,"));
    QTest::keyClick(editorView->textEdit(), Qt::Key_Return);
    EXPECT_TRUE(editorView->pasteButton()->isEnabled());
    editorView->pasteButton()->click();
    settle();

    EXPECT_EQ(clipboardText(), QStringLiteral("Dear all,"));
    EXPECT_EQ(harness.model->clipboardStore().entries().first().transformName, QStringLiteral("Edited"));
    EXPECT_FALSE(coordinator.historyPanel()->isVisible());
    EXPECT_FALSE(editorView->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !harness.keystrokes.requests.isEmpty(); }, 2000))
        << "edited text is pasted";
}

TEST_F(LibraryItemSurfacesTest, TheDetailPanesButtonsActThroughTheItemActions) {
    harness.model->clipboardStore().recordText(QStringLiteral("Keep me"), QStringLiteral("Mail"));
    harness.model->clipboardStore().recordText(QStringLiteral("Remove me"), QStringLiteral("Mail"));
    openLibrary();
    LibraryDetailFrame* detail = coordinator.historyPanel()->view()->detailFrame();
    ASSERT_EQ(detail->shownView(), detail->clipboardView());
    const auto button = [detail](const QString& title) -> ActionButton* {
        for (const QList<ActionButton*>& row : detail->shownView()->actionRows()->buttons()) {
            for (ActionButton* candidate : row) {
                if (candidate->label().title == title) {
                    return candidate;
                }
            }
        }
        return nullptr;
    };

    ActionButton* deleteButton = button(QStringLiteral("Delete"));
    ASSERT_NE(deleteButton, nullptr);
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(harness.model->clipboardStore().entries().size(), 1);
    EXPECT_EQ(harness.model->clipboardStore().entries().first().text, QStringLiteral("Keep me"));
    ASSERT_TRUE(detail->item().has_value());
    EXPECT_EQ(detail->clipboardView()->textPreview()->text(), QStringLiteral("Keep me"));

    // The primary button uses the item as the panel's mode says.
    QTest::mouseClick(detail->shownView()->actionRows()->buttons().first().first(), Qt::LeftButton);
    settle();
    EXPECT_EQ(clipboardText(), QStringLiteral("Keep me"));
    EXPECT_FALSE(coordinator.historyPanel()->isVisible()) << "a copy or paste closes the library";
}

TEST_F(LibraryItemSurfacesTest, AScreenshotsTableIsCopiedInTheFormatChosenInItsPaneAndItsTextByKey) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const auto added = harness.model->screenshotStore().add(png, 40, 40);
    ASSERT_TRUE(added.ok());
    ASSERT_TRUE(harness.model->screenshotStore().updateOCR(
        added->id, OCRResult{QStringLiteral("Item Color\napple red"),
                             RecognizedTable{{{"Item", "Color"}, {"apple", "red"}}}, std::nullopt}));
    LibraryPanelFixture::openLibrary(HistorySelectionMode::copy);
    LibraryDetailFrame* detail = coordinator.historyPanel()->view()->detailFrame();
    ASSERT_EQ(detail->shownView(), detail->screenshotView());
    ScreenshotTextSectionView* section = detail->screenshotView()->textSection();

    QStringList offered;
    for (int index = 0; index < section->formatMenu()->count(); ++index) {
        offered.append(section->formatMenu()->itemText(index));
    }
    EXPECT_EQ(offered, (QStringList{"Text", "TSV", "CSV", "Markdown", "JSON", "HTML", "XML"}));
    section->formatMenu()->setCurrentIndex(2);
    QTest::mouseClick(section->copyButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(clipboardText(), QStringLiteral("Item,Color\napple,red"));
    EXPECT_EQ(harness.model->clipboardStore().entries().first().transformName,
              QStringLiteral("OCR \u00B7 CSV"));

    // ⌃O copies the recognised text itself; the library stays open.
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("Item Color\napple red"));
    EXPECT_EQ(harness.model->clipboardStore().entries().first().transformName, QStringLiteral("OCR"));
    EXPECT_TRUE(coordinator.historyPanel()->isVisible());
}

TEST_F(LibraryItemSurfacesTest, TheLanguageSheetRecognisesTheSelectedScreenshotAgainAndClosesOnSuccess) {
    QImage image(460, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(20, 42), QStringLiteral("Read me in English please"));
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const auto added = harness.model->screenshotStore().add(png, image.width(), image.height());
    ASSERT_TRUE(added.ok());
    ASSERT_TRUE(harness.model->screenshotStore().updateOCR(added->id, OCRResult{QStringLiteral("garbled"), {}, {}}));
    LibraryPanelFixture::openLibrary(HistorySelectionMode::copy);

    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    OCRLanguageRetrySheet* sheet = coordinator.sheetPresenter()->ocrRetrySheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    QStringList names;
    for (int row = 0; row < sheet->languageList()->count(); ++row) {
        names.append(sheet->languageList()->item(row)->text());
    }
    EXPECT_EQ(names.mid(0, 2), (QStringList{"English", "Japanese"}));
    EXPECT_TRUE(sheet->languageList()->hasFocus());

    press(sheet->languageList(), Qt::Key_Down);
    press(sheet->languageList(), Qt::Key_Up);
    EXPECT_EQ(sheet->retry().selected(), 0);
    press(sheet->languageList(), Qt::Key_Return);
    EXPECT_TRUE(sheet->readingLabel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.sheetPresenter()->ocrRetrySheet() == nullptr; }, 30000));
    EXPECT_EQ(harness.model->screenshotStore().entries().first().recognizedText,
              QStringLiteral("Read me in English please"));
    settle();
    EXPECT_TRUE(searchField()->hasFocus());
}

TEST_F(LibraryItemSurfacesTest, ANewSnippetIsWrittenInTheEditorAndEscapeLeavesItUnsaved) {
    openLibrary();
    press(searchField(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    LibraryEditorView* editorView = coordinator.editorView();
    ASSERT_TRUE(editorView->isVisible());
    EXPECT_TRUE(editorView->nameField()->isVisible());
    EXPECT_TRUE(editorView->saveButton()->isVisible());
    QTest::keyClicks(editorView->nameField(), QStringLiteral("Signature"));
    QTest::keyClicks(editorView->textEdit(), QStringLiteral("Best wishes"));
    editorView->saveButton()->click();
    settle();
    ASSERT_EQ(harness.model->snippetStore().entries().size(), 1);
    EXPECT_EQ(harness.model->snippetStore().entries().first().name, QStringLiteral("Signature"));
    EXPECT_FALSE(editorView->isVisible());
    EXPECT_TRUE(coordinator.historyPanel()->isVisible()) << "saving alone keeps the library open";

    coordinator.itemActions()->beginNewSnippet();
    ASSERT_TRUE(editorView->isVisible());
    QTest::keyClicks(editorView->textEdit(), QStringLiteral("Never saved"));
    press(editorView->textEdit(), Qt::Key_Escape);
    EXPECT_FALSE(editorView->isVisible());
    EXPECT_EQ(harness.model->snippetStore().entries().size(), 1);
}

TEST_F(LibraryItemSurfacesTest, ThePartsPickerWritesThePickedPartAndTakesTheKeysWhileOpen) {
    harness.model->clipboardStore().recordText(QStringLiteral("Read https://example.org/guide first"),
                                               QStringLiteral("Browser"));
    openLibrary();
    press(searchField(), Qt::Key_U, Qt::ControlModifier);
    LibrarySheetPresenter* sheets = coordinator.sheetPresenter();
    ASSERT_NE(sheets->partsPickerSheet(), nullptr);
    EXPECT_TRUE(sheets->partsPickerSheet()->isVisible());
    EXPECT_TRUE(controller().isOverlayOpen(LibraryPanelOverlay::partsPicker));

    press(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("https://example.org/guide"));
    EXPECT_FALSE(controller().isOverlayOpen(LibraryPanelOverlay::partsPicker));
    EXPECT_FALSE(coordinator.historyPanel()->isVisible());
}

TEST_F(LibraryItemSurfacesTest, TheNoteSheetSavesTheTitleToTheItemsStore) {
    harness.model->clipboardStore().recordText(QStringLiteral("Quarterly numbers"), QStringLiteral("Mail"));
    openLibrary();
    press(searchField(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    LibraryNoteEditorSheet* sheet = coordinator.sheetPresenter()->noteEditorSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(controller().isOverlayOpen(LibraryPanelOverlay::noteSheet));
    sheet->titleField()->setText(QStringLiteral("Q3"));
    QTest::keyClicks(sheet->titleField(), QStringLiteral(" report"));
    sheet->saveButton()->click();
    settle();
    EXPECT_EQ(harness.model->clipboardStore().entries().first().name, QStringLiteral("Q3 report"));
    EXPECT_FALSE(controller().isOverlayOpen(LibraryPanelOverlay::noteSheet));
    EXPECT_TRUE(coordinator.historyPanel()->isVisible());
}

TEST_F(LibraryItemSurfacesTest, TheDetailPaneShowsTheTaggingLineOnlyForItsItemAndItOpensTheSheet) {
    const ClipboardEntry other =
        *harness.model->clipboardStore().recordText(QStringLiteral("Older text"), QStringLiteral("Mail"));
    const ClipboardEntry entry = *harness.model->clipboardStore().recordText(
        QStringLiteral("Quarterly numbers"), QStringLiteral("Mail"));
    ASSERT_TRUE(harness.model->clipboardStore().setMetadata(std::nullopt, QStringLiteral("for the board"),
                                                            std::nullopt, entry.id));
    openLibrary();
    DetailPaneView* pane = coordinator.historyPanel()->view()->detailFrame()->shownView();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->shownSections().contains(DetailSection::noteTagStatus));

    // No model server runs in tests: the request is answered at once as unavailable.
    NoteTagCoordinator& tagging = harness.model->noteTagCoordinator();
    EXPECT_FALSE(tagging.isAvailable());
    tagging.enqueue(NoteTagTarget{NoteTagTarget::Kind::clipboard, entry.id});
    settle();
    ASSERT_TRUE(pane->shownSections().contains(DetailSection::noteTagStatus));
    EXPECT_EQ(pane->noteTagStatus()->fullText(),
              QStringLiteral("Your note is saved. Open details and enable automatic tags to retry."));

    // A report on another item leaves this pane's line away.
    tagging.invalidate(NoteTagTarget{NoteTagTarget::Kind::clipboard, entry.id});
    ASSERT_TRUE(harness.model->clipboardStore().setMetadata(std::nullopt, QStringLiteral("old"), std::nullopt,
                                                            other.id));
    tagging.enqueue(NoteTagTarget{NoteTagTarget::Kind::clipboard, other.id});
    settle();
    EXPECT_FALSE(pane->shownSections().contains(DetailSection::noteTagStatus));

    tagging.enqueue(NoteTagTarget{NoteTagTarget::Kind::clipboard, entry.id});
    settle();
    pane->noteTagStatus()->click();
    settle();
    EXPECT_NE(coordinator.sheetPresenter()->noteEditorSheet(), nullptr);
    // Opening the sheet forgets the report.
    EXPECT_FALSE(tagging.latest());
    EXPECT_FALSE(pane->shownSections().contains(DetailSection::noteTagStatus));
}

// The sheet stays across a presentation of the library and keeps the keys: the hidden
// search field must not take them.
TEST_F(LibraryItemSurfacesTest, PresentingAgainWithTheNoteSheetOpenLeavesTheKeysWithTheSheet) {
    harness.model->clipboardStore().recordText(QStringLiteral("Quarterly numbers"), QStringLiteral("Mail"));
    openLibrary();
    press(searchField(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    LibraryNoteEditorSheet* sheet = coordinator.sheetPresenter()->noteEditorSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->titleField()->hasFocus(); }, 1000));

    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    QTest::qWait(100); // the presentation's focus requests come on later turns
    EXPECT_TRUE(sheet->titleField()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q3"));
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Q3"));
    EXPECT_TRUE(searchField()->text().isEmpty());

    press(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(controller().isOverlayOpen(LibraryPanelOverlay::noteSheet));
    EXPECT_EQ(coordinator.sheetPresenter()->noteEditorSheet(), nullptr);
    EXPECT_TRUE(coordinator.historyPanel()->isVisible());
}

// The next row takes the deleted row's place in one step: the list neither selects the
// first row on the way nor scrolls.
TEST_F(LibraryItemSurfacesTest, DeletingARowInMidViewSelectsTheNextOneWithoutScrolling) {
    for (int index = 0; index < 60; ++index) {
        harness.model->clipboardStore().recordText(QStringLiteral("Row %1").arg(index),
                                                   QStringLiteral("Mail"));
    }
    openLibrary();
    LibraryListState& list = controller().listState();
    const QUuid deleted = list.filteredItems().at(30).id();
    const QUuid next = list.filteredItems().at(31).id();
    list.setSelectedID(deleted);
    settle();
    QScrollBar* scrollBar = view()->listView()->verticalScrollBar();
    const int position = scrollBar->value();
    ASSERT_GT(position, 0) << "the selected row is in mid-view";

    QList<std::optional<QUuid>> selections;
    QObject::connect(&list, &LibraryListState::selectedIDChanged,
                     [&](const std::optional<QUuid>& id) { selections.append(id); });
    QList<int> positions;
    QObject::connect(scrollBar, &QScrollBar::valueChanged, [&](int value) { positions.append(value); });
    press(searchField(), Qt::Key_D, Qt::ControlModifier);

    EXPECT_EQ(harness.model->clipboardStore().entries().size(), 59);
    EXPECT_EQ(selections, QList<std::optional<QUuid>>{next});
    EXPECT_TRUE(positions.isEmpty()) << "scrolled to " << positions.first();
    EXPECT_EQ(scrollBar->value(), position);
}

// Opening the parts takes what the detail pane worked out in the background, without
// running the detector again on the main thread.
TEST_F(LibraryItemSurfacesTest, OpeningThePartsUsesThePartsWorkedOutInTheBackground) {
    harness.model->clipboardStore().recordText(QStringLiteral("Read https://example.org/guide first"),
                                               QStringLiteral("Browser"));
    openLibrary();
    LibraryPartsResolver& resolver = view()->detailFrame()->partsResolver();
    const LibraryItem item = *controller().selectedItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resolver.knownParts(item).has_value(); }, 5000));
    ASSERT_TRUE(resolver.knownParts(item)->contains(
        ClipboardEntryPart{ClipboardEntryPart::Kind::url, QStringLiteral("https://example.org/guide")}));
    // Known parts that the detector would not find in the text: only they can show up.
    resolver.remember(item, {{ClipboardEntryPart::Kind::email, QStringLiteral("known@example.org")}});

    press(searchField(), Qt::Key_U, Qt::ControlModifier);
    ASSERT_NE(coordinator.sheetPresenter()->partsPickerSheet(), nullptr);
    press(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("known@example.org"));
}

} // namespace
} // namespace corvalo
