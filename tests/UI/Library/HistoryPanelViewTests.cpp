// The library panel as the user meets it: the list with its paging and selection, the
// keys of the search field, filtering, the hint row, new presentations and store changes.
#include "PanelFixture.h"

#include "Models/OnboardingSession.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/EmptyHistoryView.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryHeader.h"
#include "UI/Library/LibraryHintRow.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibraryRowDelegate.h"
#include "UI/Library/LibrarySnippetsChip.h"
#include "UI/Library/OnboardingRecopyBanner.h"

#include "Clipboard/ClipboardContent.h"
#include "Persistence/AppPaths.h"
#include "Persistence/RecordListFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QScrollBar>

namespace corvalo {
namespace {

using testing::PanelFixture;

using HistoryPanelViewTest = PanelFixture;

TEST_F(HistoryPanelViewTest, OpensOnTheFirstPageWithTheNewestRowSelectedAndTheSearchFieldFocused) {
    recordTexts(200);
    showPanel();

    EXPECT_EQ(view->listModel()->rowCount(), 80);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(view->listModel()->contentAt(0).title, QStringLiteral("Copied text 199"));
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("200 items"));
    EXPECT_FALSE(view->listEmptyState()->isVisible());
}

TEST_F(HistoryPanelViewTest, APanelPreparedAheadOpensLikeOneBuiltOnTheSpot) {
    recordTexts(100);
    view = std::make_unique<HistoryPanelView>(model());
    view->resize(panelSize);
    view->prepareForFirstPresentation();
    EXPECT_FALSE(view->isVisible());
    // A copy recorded while the prepared panel waits hidden.
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("Copied after preparing"),
                                                    QStringLiteral("Editor")));

    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    EXPECT_EQ(view->listModel()->rowCount(), 80);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(view->listModel()->contentAt(0).title, QStringLiteral("Copied after preparing"));
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("101 items"));
}

TEST_F(HistoryPanelViewTest, CopiesRecordedWhileThePanelIsHiddenAreListedWhenItShowsAgain) {
    recordTexts(5);
    showPanel();
    const QUuid selected = selectedID();
    view->hide();
    recordTexts(2, QStringLiteral("Copied while hidden %1"));

    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    EXPECT_EQ(view->listModel()->rowCount(), 7);
    EXPECT_EQ(view->listModel()->contentAt(0).title, QStringLiteral("Copied while hidden 1"));
    EXPECT_EQ(selectedID(), selected);
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("7 items"));
}

TEST_F(HistoryPanelViewTest, MovingOntoTheLastRenderedRowRendersTheNextPage) {
    recordTexts(200);
    showPanel();

    for (int step = 0; step < 78; ++step) {
        press(Qt::Key_Down);
    }
    EXPECT_EQ(selectedRow(), 78);
    EXPECT_EQ(view->listModel()->rowCount(), 80);

    // The selected row is scrolled into view: the last rendered row comes on screen.
    press(Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 79);
    EXPECT_EQ(view->listModel()->rowCount(), 160);
    const QRect shown = view->listView()->visualRect(view->listModel()->index(79));
    EXPECT_TRUE(view->listView()->viewport()->rect().contains(shown)) << shown.y();
    press(Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 80);
    EXPECT_EQ(view->listModel()->rowCount(), 160);

    // ⌃N and ⌃P move as ↓ and ↑ do, and the list stops at its ends.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(selectedRow(), 81);
    press(Qt::Key_P, Qt::ControlModifier);
    press(Qt::Key_Up, Qt::MetaModifier);
    EXPECT_EQ(selectedRow(), 79);
}

TEST_F(HistoryPanelViewTest, ScrollingToTheLastRenderedRowRendersTheNextPage) {
    recordTexts(200);
    showPanel();
    QScrollBar* bar = view->listView()->verticalScrollBar();

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    settle();
    EXPECT_EQ(view->listModel()->rowCount(), 160);
    // The user scrolled: a copy recorded later no longer moves the selection.
    EXPECT_FALSE(list().delayedCopyMaySelectFirst());
    EXPECT_EQ(selectedRow(), 0);

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    settle();
    EXPECT_EQ(view->listModel()->rowCount(), 200);
}

// Titles of one line, of two and of lengths near a line's width, so that some rows are
// placed at a height their title then corrects.
QString rowText(int index) {
    const QString words = QStringLiteral("quarterly numbers for the review on Thursday ").repeated(6);
    return QStringLiteral("Copied text %1 ").arg(index) + words.left((index * 7) % 120);
}

// Typing with the selection kept far down the new list renders the rows down to it but
// lays out only those on screen; each of them is as high, and placed as, the whole
// layout of every row would have it.
TEST_F(HistoryPanelViewTest, AKeptSelectionFarDownIsShownWithOnlyTheRowsOnScreenLaidOut) {
    for (int index = 0; index < 480; ++index) {
        ASSERT_TRUE(model().clipboardStore().recordText(rowText(index), QStringLiteral("Editor")));
    }
    showPanel();
    const int place = 400;
    const QUuid kept = list().filteredItems().at(place).id();
    controller().rowClicked(kept);
    settle();
    QTest::keyClicks(field(), QStringLiteral("copied"));
    settle();

    ASSERT_EQ(list().selectedID(), kept);
    const int row = selectedRow().value_or(-1);
    ASSERT_GE(row, 300);
    // Down to it (and a page further once its row, the last rendered, came on screen).
    EXPECT_GE(view->listModel()->rowCount(), row + 1);
    LibraryListView* listView = view->listView();
    EXPECT_TRUE(listView->viewport()->rect().intersects(listView->visualRect(view->listModel()->index(row))));
    EXPECT_LT(listView->laidOutRowCount(), 60);

    const auto* delegate = qobject_cast<const LibraryRowDelegate*>(listView->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.font = listView->font();
    option.widget = listView;
    const auto expectRowsOnScreenAsLaidOut = [&] {
        const int first = listView->indexAt(QPoint(0, 0)).row();
        ASSERT_GE(first, 0);
        int shown = 0;
        for (int at = first; at < view->listModel()->rowCount(); ++at) {
            const QRect rect = listView->visualRect(view->listModel()->index(at));
            if (rect.top() >= listView->viewport()->height()) {
                break;
            }
            ++shown;
            EXPECT_EQ(rect.height(), delegate->rowHeight(option, view->listModel()->contentAt(at))) << at;
            if (at > first) {
                EXPECT_EQ(rect.top(), listView->visualRect(view->listModel()->index(at - 1)).bottom() + 1)
                    << at;
            }
        }
        EXPECT_GT(shown, 3);
    };
    expectRowsOnScreenAsLaidOut();

    // Back at the top, the first rows are laid out as they come on screen.
    listView->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(listView->indexAt(QPoint(0, 0)).row(), 0);
    expectRowsOnScreenAsLaidOut();
    EXPECT_LT(listView->laidOutRowCount(), 90);
}

TEST_F(HistoryPanelViewTest, APutAwayPanelKeepsNoTitlesOfItsRows) {
    recordTexts(20);
    showPanel();
    const auto* delegate = qobject_cast<const LibraryRowDelegate*>(view->listView()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    ASSERT_GT(delegate->rememberedTitleCount(), 0);

    view->hide();
    settle();
    EXPECT_EQ(view->listModel()->rowCount(), 0);
    EXPECT_EQ(delegate->rememberedTitleCount(), 0);

    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    EXPECT_EQ(view->listModel()->contentAt(0).title, QStringLiteral("Copied text 19"));
}

TEST_F(HistoryPanelViewTest, AStoreChangeKeepsTheSelectionAndTheRenderedRows) {
    recordTexts(200);
    showPanel();
    for (int step = 0; step < 100; ++step) {
        press(Qt::Key_Down);
    }
    const QUuid selected = selectedID();
    ASSERT_EQ(view->listModel()->rowCount(), 160);

    // Another copy arrives: it is listed first, the selection stays on its item.
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("A new copy")));
    settle();
    EXPECT_EQ(view->listModel()->contentAt(0).title, QStringLiteral("A new copy"));
    EXPECT_EQ(selectedID(), selected);
    EXPECT_EQ(selectedRow(), 101);
    EXPECT_EQ(view->listModel()->rowCount(), 160);

    // Deleting another item keeps it too.
    model().clipboardStore().deleteEntry(*view->listModel()->itemAt(5).clipboardEntry());
    settle();
    EXPECT_EQ(selectedID(), selected);

    // Deleting the selected item repairs the selection to the first row.
    model().clipboardStore().deleteEntry(*controller().selectedItem()->clipboardEntry());
    settle();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(view->listModel()->rowCount(), 160);
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("199 items"));
}

TEST_F(HistoryPanelViewTest, ACopyRecordedAfterOpeningSelectsTheNewestRowOnlyInThePlainState) {
    recordTexts(10);
    showPanel();
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    // Moving with the keys took the selection over.
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("Recorded while open")));
    model().renewHistoryContentRefreshID();
    settle();
    EXPECT_EQ(selectedRow(), 1);

    // A new presentation gives the panel back to the copy that follows it.
    model().beginHistoryPresentation(HistorySelectionMode::copy, HistoryPresentationScope::all, false);
    settle();
    EXPECT_EQ(selectedRow(), 0);
    press(Qt::Key_Down);
    model().beginHistoryPresentation(HistorySelectionMode::copy, HistoryPresentationScope::all, false);
    settle();
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("The selection that was copied")));
    settle();
    // The store change alone keeps the selection on the row it was on...
    EXPECT_EQ(selectedRow(), 1);
    // ...and the refresh that follows a recorded selection copy moves it to the newest.
    model().renewHistoryContentRefreshID();
    settle();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(controller().selectedItem()->clipboardEntry()->text,
              QStringLiteral("The selection that was copied"));
}

// The program presents the library while it still reads a long history from its file.
TEST(HistoryPanelStartTest, ListsTheNewestRecordsBeforeTheHistoryIsReadAndEveryRecordAfter) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> history; // newest first, as the file holds it
    for (qsizetype index = 0; index < ClipboardStore::readHeadSize + 90; ++index) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::text;
        entry.text = index == ClipboardStore::readHeadSize + 89 ? QStringLiteral("The oldest copy")
                                                                : QStringLiteral("Stored copy %1").arg(index);
        entry.contentHash = ClipboardContent::hash(entry.text->toUtf8());
        entry.storageBytes = entry.text->toUtf8().size();
        entry.createdAt = now.addSecs(-60 * (index + 1));
        history.append(entry);
    }
    SnippetEntry snippet; // older than every copy, listed first until they are read
    snippet.id = QUuid::createUuid();
    snippet.name = QStringLiteral("Signature");
    snippet.text = QStringLiteral("Kind regards");
    snippet.createdAt = now.addDays(-30);
    snippet.updatedAt = snippet.createdAt;
    testing::AppModelHarness harness(
        std::nullopt,
        [&](const testing::TemporaryHome&) {
            const QDir root(*AppPaths::root());
            ASSERT_TRUE(RecordListFile<ClipboardEntry>(root.filePath(QStringLiteral("clipboard.json")))
                            .save(history));
            ASSERT_TRUE(
                RecordListFile<SnippetEntry>(root.filePath(QStringLiteral("snippets.json"))).save({snippet}));
        },
        ClipboardStore::Opening::inBackground);
    const ClipboardStore& store = harness.model->clipboardStore();

    HistoryPanelView view(*harness.model);
    QList<QUuid> listedWhileReading;
    std::optional<QUuid> selectedWhileReading;
    QObject::connect(&view.controller().listState(), &LibraryListState::filteredItemsChanged, [&] {
        if (!store.isOpen()) {
            listedWhileReading.clear();
            for (const LibraryItem& item : view.controller().listState().filteredItems()) {
                listedWhileReading.append(item.id());
            }
            selectedWhileReading = view.controller().selectedItem()->id();
        }
    });
    view.resize(860, 560);
    view.show();
    ASSERT_FALSE(store.isOpen());
    QDeadlineTimer deadline(60'000);
    while (!store.isOpen() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(store.isOpen());
    QCoreApplication::processEvents();

    // Before the whole file was read: its newest records above the snippet, the newest
    // selected although the snippet was the first row at first.
    ASSERT_EQ(listedWhileReading.size(), ClipboardStore::readHeadSize + 1);
    EXPECT_EQ(listedWhileReading.first(), history.first().id);
    EXPECT_EQ(listedWhileReading.at(ClipboardStore::readHeadSize - 1),
              history.at(ClipboardStore::readHeadSize - 1).id);
    EXPECT_EQ(listedWhileReading.last(), snippet.id);
    EXPECT_EQ(selectedWhileReading, history.first().id);

    // Afterwards every record, the selection still on the newest, the search over all.
    EXPECT_EQ(view.controller().listState().filteredItems().size(), history.size() + 1);
    EXPECT_EQ(view.controller().selectedItem()->id(), history.first().id);
    EXPECT_EQ(view.listModel()->rowCount(), LibraryListState::pageSize);
    view.controller().setQuery(QStringLiteral("oldest"));
    ASSERT_EQ(view.controller().listState().filteredItems().size(), 1);
    EXPECT_EQ(view.controller().listState().filteredItems().first().id(), history.last().id);
}

TEST_F(HistoryPanelViewTest, ReturnShiftReturnAndCommandReturnChooseTheSelectedItem) {
    recordTexts(3);
    showPanel();
    press(Qt::Key_Down);
    const QUuid second = selectedID();

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        LibraryChooseStyle style;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, LibraryChooseStyle::selectionMode},
        {Qt::Key_Enter, Qt::KeypadModifier, LibraryChooseStyle::selectionMode},
        {Qt::Key_Return, Qt::ShiftModifier, LibraryChooseStyle::plainTextPaste},
        {Qt::Key_Return, Qt::ShiftModifier | Qt::MetaModifier, LibraryChooseStyle::plainTextPaste},
        {Qt::Key_Return, Qt::MetaModifier, LibraryChooseStyle::copyOnly},
    };
    for (const auto& testCase : cases) {
        chosen.clear();
        press(testCase.key, testCase.modifiers);
        ASSERT_EQ(chosen.size(), 1u) << testCase.key << " " << testCase.modifiers.toInt();
        EXPECT_EQ(chosen.at(0).item.id(), second);
        EXPECT_EQ(chosen.at(0).style, testCase.style);
    }
    EXPECT_TRUE(field()->text().isEmpty());
}

TEST_F(HistoryPanelViewTest, ReturnWithAnEmptyListChoosesNothing) {
    showPanel();
    press(Qt::Key_Return);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(view->listEmptyState()->isVisible());
    EXPECT_TRUE(view->detailFrame()->showsEmptyState());
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("0 items"));
}

TEST_F(HistoryPanelViewTest, TypingFiltersTheListAndTheHintRowCountsEveryMatch) {
    recordTexts(120, QStringLiteral("invoice %1"));
    recordTexts(30, QStringLiteral("meeting notes %1"));
    showPanel();
    ASSERT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("150 items"));

    QTest::keyClicks(field(), QStringLiteral("invoice"));
    settle();
    EXPECT_EQ(list().filteredItems().size(), 120);
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("120 items"));
    // Only the first page is rendered, but the count is of every match.
    EXPECT_EQ(view->listModel()->rowCount(), 80);
    EXPECT_TRUE(view->listModel()->contentAt(0).title.startsWith(QStringLiteral("invoice")));

    // Every term must match: 7, 17... 67, 70 to 79, 87, 97, 107 and 117.
    QTest::keyClicks(field(), QStringLiteral(" 7"));
    settle();
    EXPECT_EQ(view->header()->hintRow()->resultCountText(), QStringLiteral("21 items"));

    QTest::keyClicks(field(), QStringLiteral("zzz"));
    settle();
    EXPECT_TRUE(view->listEmptyState()->isVisible());
    EXPECT_TRUE(view->detailFrame()->showsEmptyState());

    // Emptying the field in the whole library goes back to the newest row.
    view->searchField()->setText(QString());
    settle();
    EXPECT_EQ(list().filteredItems().size(), 150);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_FALSE(view->listEmptyState()->isVisible());
}

TEST_F(HistoryPanelViewTest, KeysThePanelDoesNotTakeReachTheSearchField) {
    recordTexts(3);
    showPanel();

    QTest::keyClicks(field(), QStringLiteral("abc"));
    press(Qt::Key_Left);
    press(Qt::Key_Home);
    press(Qt::Key_Backspace, Qt::NoModifier);
    press(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(field()->text(), QStringLiteral("bc"));

    // ⌃↓ is in no table once Control is held; ⌃Z is no panel key and no custom action.
    field()->setText(QStringLiteral("Copied"));
    settle();
    const QUuid before = selectedID();
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(selectedID(), before);
    press(Qt::Key_Backspace);
    EXPECT_EQ(field()->text(), QStringLiteral("Copie"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), QStringLiteral("Copied"));
    // ⌃⌘N is no panel key either.
    press(Qt::Key_N, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(requested.empty());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(HistoryPanelViewTest, ControlKeysOfThePanelComeBeforeTheSearchFieldsEditingKeys) {
    recordTexts(3);
    showPanel();
    field()->setText(QStringLiteral("copied text"));
    settle();
    field()->setCursorPosition(4);
    QSignalSpy palette(&controller(), &LibraryPanelController::paletteOpenChanged);

    // ⌃K would delete to the end of the line, ⌃U the whole line, ⌃E move to the end,
    // ⌃D delete a character, ⌃B move back: each acts on the panel instead.
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(controller().isPaletteOpen());
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(controller().isPaletteOpen());
    EXPECT_EQ(palette.size(), 2);

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        LibraryPanelAction action;
    } cases[] = {
        {Qt::Key_U, Qt::ControlModifier, LibraryPanelAction::openParts},
        {Qt::Key_E, Qt::ControlModifier, LibraryPanelAction::beginEditing},
        {Qt::Key_D, Qt::ControlModifier, LibraryPanelAction::deleteItem},
        {Qt::Key_B, Qt::ControlModifier, LibraryPanelAction::saveAsSnippet},
        {Qt::Key_T, Qt::ControlModifier, LibraryPanelAction::runBuiltInTransform},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, LibraryPanelAction::captureOCR},
        {Qt::Key_Comma, Qt::ControlModifier, LibraryPanelAction::openSettings},
    };
    for (const auto& testCase : cases) {
        requested.clear();
        press(testCase.key, testCase.modifiers);
        ASSERT_EQ(requested.size(), 1u) << testCase.key;
        EXPECT_EQ(requested.at(0).command.action, testCase.action);
    }
    EXPECT_EQ(field()->text(), QStringLiteral("copied text"));
    EXPECT_EQ(field()->cursorPosition(), 4);

    // The item actions carry the selected item; capture and settings carry none.
    requested.clear();
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(requested.at(0).item->id(), selectedID());
    requested.clear();
    press(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_FALSE(requested.at(0).item.has_value());

    // ⌃A is no panel key: the field selects its text.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field()->selectedText(), QStringLiteral("copied text"));
}

TEST_F(HistoryPanelViewTest, EscapeClosesWhatIsOpenBeforeDismissingAndSheetsTakeEveryKey) {
    recordTexts(3);
    showPanel();
    QSignalSpy dismissed(view.get(), &HistoryPanelView::dismissRequested);
    QSignalSpy closed(&controller(), &LibraryPanelController::overlayCloseRequested);

    controller().setOverlayOpen(LibraryPanelOverlay::inlineEditor, true);
    press(Qt::Key_K, Qt::ControlModifier); // reaches the editor, not the palette
    EXPECT_FALSE(controller().isPaletteOpen());
    controller().setPaletteOpen(true);
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller().isOverlayOpen(LibraryPanelOverlay::inlineEditor));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_TRUE(controller().isPaletteOpen());
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller().isPaletteOpen());
    EXPECT_TRUE(dismissed.isEmpty());
    press(Qt::Key_Escape);
    EXPECT_EQ(dismissed.size(), 1);

    // The title, note and tags sheet takes every key, Escape and the arrows included.
    controller().setOverlayOpen(LibraryPanelOverlay::noteSheet, true);
    const int row = *selectedRow();
    press(Qt::Key_Escape);
    press(Qt::Key_Down);
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_EQ(selectedRow(), row);
}

TEST_F(HistoryPanelViewTest, WithThePaletteOpenTheMovingKeysAndReturnGoToThePalette) {
    recordTexts(3);
    showPanel();
    std::vector<ActionPaletteInputEvent> inputs;
    QObject::connect(&controller(), &LibraryPanelController::paletteInputSent,
                     [&](const ActionPaletteInputEvent& event) { inputs.push_back(event); });
    press(Qt::Key_K, Qt::ControlModifier);

    press(Qt::Key_Down);
    press(Qt::Key_N, Qt::ControlModifier);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(chosen.empty());
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs.at(0).input, ActionPaletteInput::move(1));
    EXPECT_EQ(inputs.at(1).input, ActionPaletteInput::move(1));
    EXPECT_EQ(inputs.at(2).input, ActionPaletteInput::move(-1));
    EXPECT_EQ(inputs.at(3).input, ActionPaletteInput::activate());
    // Every press is an event of its own.
    EXPECT_NE(inputs.at(0).id, inputs.at(1).id);
    // Opening again starts with no pending input.
    press(Qt::Key_Escape);
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(controller().paletteInput().has_value());
}

TEST_F(HistoryPanelViewTest, ANewPresentationEmptiesTheQueryAndTakesTheModelsScope) {
    recordTexts(5);
    model().snippetStore().add(QStringLiteral("Signature"), QStringLiteral("Best regards"), std::nullopt);
    showPanel();
    QTest::keyClicks(field(), QStringLiteral("text 3"));
    settle();
    ASSERT_EQ(list().filteredItems().size(), 1);
    controller().setPaletteOpen(true);

    model().beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::snippets, false);
    settle();
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(controller().scope(), HistoryPresentationScope::snippets);
    EXPECT_FALSE(controller().isPaletteOpen());
    ASSERT_EQ(list().filteredItems().size(), 1);
    EXPECT_EQ(list().filteredItems().first().kind(), LibraryItemKind::snippet);
    EXPECT_TRUE(view->header()->snippetsChip()->isVisible());
    EXPECT_TRUE(field()->hasFocus());

    // ⌃⇧B goes back to the whole library, keeping the snippet selected; the chip does the
    // same. Without a snippet, the selection is repaired to the first row.
    const QUuid snippetID = selectedID();
    press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(list().filteredItems().size(), 6);
    EXPECT_FALSE(view->header()->snippetsChip()->isVisible());
    EXPECT_EQ(selectedID(), snippetID);
    press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(view->header()->snippetsChip()->isVisible());
    QTest::mouseClick(view->header()->snippetsChip(), Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().scope(), HistoryPresentationScope::all);
    EXPECT_EQ(selectedID(), snippetID);
    EXPECT_TRUE(field()->hasFocus());

    model().snippetStore().deleteEntry(*controller().selectedItem()->snippet());
    settle();
    press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(list().filteredItems().isEmpty());
    EXPECT_FALSE(list().selectedID().has_value());
    press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(HistoryPanelViewTest, AClickSelectsTheRowAndClosesTheInlineEditor) {
    recordTexts(5);
    showPanel();
    controller().setOverlayOpen(LibraryPanelOverlay::inlineEditor, true);
    QSignalSpy closed(&controller(), &LibraryPanelController::overlayCloseRequested);

    const QRect third = view->listView()->visualRect(view->listModel()->index(2));
    QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {}, third.center());
    settle();
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(list().delayedCopyMaySelectFirst());
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(view->detailFrame()->item()->id(), selectedID());
}

TEST_F(HistoryPanelViewTest, TheHeaderButtonsAskForTheirCommands) {
    recordTexts(2);
    showPanel();

    QTest::mouseClick(view->header()->newSnippetButton(), Qt::LeftButton);
    QTest::mouseClick(view->header()->screenshotButton(), Qt::LeftButton);
    QTest::mouseClick(view->header()->settingsButton(), Qt::LeftButton);
    ASSERT_EQ(requested.size(), 3u);
    EXPECT_EQ(requested.at(0).command.action, LibraryPanelAction::beginNewSnippet);
    EXPECT_EQ(requested.at(1).command.action, LibraryPanelAction::captureScreenshot);
    EXPECT_EQ(requested.at(2).command.action, LibraryPanelAction::openSettings);

    QTest::mouseClick(view->header()->commandsButton(), Qt::LeftButton);
    EXPECT_TRUE(controller().isPaletteOpen());
    QTest::mouseClick(view->header()->commandsButton(), Qt::LeftButton);
    EXPECT_FALSE(controller().isPaletteOpen());
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(HistoryPanelViewTest, TheTutorialsLastStepPreselectsThePracticeNoteUnderItsBanner) {
    model().start();
    OnboardingSession* session = model().beginOnboarding(true);
    session->start();
    harness.copyFromAnotherApplication(AppModel::onboardingPracticeText);
    recordTexts(3);
    showPanel();
    EXPECT_FALSE(view->recopyBanner()->isVisible());
    EXPECT_EQ(selectedRow(), 0);

    model().beginHistoryPresentation(HistorySelectionMode::copy, HistoryPresentationScope::all, true);
    settle();
    ASSERT_EQ(session->step(), OnboardingStep::recopyFromLibrary);
    EXPECT_TRUE(view->recopyBanner()->isVisible());
    EXPECT_EQ(controller().selectedItem()->clipboardEntry()->text, AppModel::onboardingPracticeText);
    EXPECT_EQ(selectedRow(), 3);

    // Once the note is copied again the tutorial ends and the banner goes.
    model().recordOnboardingEvent(OnboardingEvent::historyItemReactivated);
    settle();
    EXPECT_FALSE(view->recopyBanner()->isVisible());
}

} // namespace
} // namespace corvalo
