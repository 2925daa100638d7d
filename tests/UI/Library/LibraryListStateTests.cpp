#include "LibraryFixtures.h"

#include "UI/Library/LibraryItemCatalog.h"
#include "UI/Library/LibraryListState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

// A list state over clipboard entries "entry 0", "entry 1", ... newest first.
class LibraryListStateTest : public ::testing::Test {
protected:
    LibraryListState state{[this] { return catalog.makeAllItems(entries, {}, snippets); }};
    QList<ClipboardEntry> entries;
    QList<SnippetEntry> snippets;
    LibraryItemCatalog catalog;

    void fill(int count) {
        entries.clear();
        for (int index = 0; index < count; ++index) {
            entries.append(textEntry(QStringLiteral("entry %1").arg(index), 100000 - index));
        }
    }
    void openWith(int count) {
        fill(count);
        state.rebuildDefaultItemsAndRefreshSelection(true);
    }
    QUuid idAt(qsizetype position) const { return state.filteredItems().at(position).id(); }
    qsizetype selectedPosition() const {
        return fixtures::idsOf(state.filteredItems()).indexOf(state.selectedItem()->id());
    }
};

TEST_F(LibraryListStateTest, AFreshWindowShowsTheFirstPageOrReachesTheSelection) {
    const struct {
        int count;
        std::optional<int> selected;
        qsizetype rendered;
        qsizetype selectedPosition;
    } cases[] = {
        {200, std::nullopt, 80, 0}, {200, 150, 151, 150},      {200, 79, 80, 79},
        {200, 78, 80, 78},          {50, std::nullopt, 50, 0}, {0, std::nullopt, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, selected " << c.selected.value_or(-1));
        fill(c.count);
        state.setSelectedID(c.selected ? std::optional<QUuid>(entries.at(*c.selected).id) : std::nullopt);
        state.rebuildDefaultItemsAndRefreshSelection(true);
        EXPECT_EQ(state.renderedItemCount(), c.rendered);
        if (c.count == 0) {
            EXPECT_EQ(state.selectedID(), std::nullopt);
            EXPECT_EQ(state.selectedItem(), std::nullopt);
        } else {
            EXPECT_EQ(state.selectedID(), idAt(c.selectedPosition));
        }
    }
}

TEST_F(LibraryListStateTest, AKeptWindowGrowsToTheSelectionAndShrinksOnlyToTheList) {
    openWith(500);
    state.loadMoreHistoryItemsIfNeeded(idAt(79));
    ASSERT_EQ(state.renderedItemCount(), 160);

    // A narrower list: the window keeps its size, cut to the list. "15" is in entries 15,
    // 115, 150 to 159, 215, 315 and 415.
    state.setQuery(QStringLiteral("15"));
    state.installFilteredItems(state.makeFilteredItems(), false, [] {});
    EXPECT_EQ(state.filteredItems().size(), 15);
    EXPECT_EQ(state.renderedItemCount(), 15);
    state.setQuery(QString());
    state.installFilteredItems(state.makeFilteredItems(), false, [] {});
    EXPECT_EQ(state.renderedItemCount(), 15);

    // More rows rendered than the store is left with.
    state.loadMoreHistoryItemsIfNeeded(idAt(14));
    state.loadMoreHistoryItemsIfNeeded(idAt(94));
    ASSERT_EQ(state.renderedItemCount(), 175);
    entries = entries.mid(0, 100);
    state.rebuildDefaultItemsAndRefreshSelection(false);
    EXPECT_EQ(state.renderedItemCount(), 100);

    // Without a reset a selection beyond the window widens it.
    openWith(500);
    const QUuid far = idAt(300);
    state.installFilteredItems(state.filteredItems(), false, [&] { state.setSelectedID(far); });
    EXPECT_EQ(state.renderedItemCount(), 301);
}

TEST_F(LibraryListStateTest, MovingStopsAtTheEndsAndRendersTheNextPage) {
    openWith(500);
    QSignalSpy editorClosed(&state, &LibraryListState::inlineEditorCloseRequested);
    state.setSelectedID(std::nullopt);

    state.moveSelection(1); // the first row was shown as selected
    EXPECT_EQ(state.selectedID(), idAt(1));
    state.setSelectedID(std::nullopt);
    state.moveSelection(-1);
    EXPECT_EQ(state.selectedID(), idAt(0));
    EXPECT_FALSE(state.delayedCopyMaySelectFirst());

    state.setSelectedID(idAt(79));
    state.moveSelection(1);
    EXPECT_EQ(state.selectedID(), idAt(80));
    EXPECT_EQ(state.renderedItemCount(), 160);

    state.setSelectedID(idAt(499));
    state.moveSelection(1);
    EXPECT_EQ(state.selectedID(), idAt(499));
    EXPECT_EQ(state.renderedItemCount(), 500);
    EXPECT_EQ(editorClosed.count(), 4);
}

TEST_F(LibraryListStateTest, MovingInAnEmptyListChangesNothing) {
    openWith(0);
    QSignalSpy editorClosed(&state, &LibraryListState::inlineEditorCloseRequested);
    state.moveSelection(1);
    EXPECT_TRUE(state.delayedCopyMaySelectFirst());
    EXPECT_EQ(state.selectedID(), std::nullopt);
    EXPECT_EQ(editorClosed.count(), 0);
}

TEST_F(LibraryListStateTest, OnlyTheLastRenderedRowLoadsMore) {
    openWith(500);
    state.loadMoreHistoryItemsIfNeeded(idAt(10));
    EXPECT_EQ(state.renderedItemCount(), 80);
    state.loadMoreHistoryItemsIfNeeded(idAt(79));
    EXPECT_EQ(state.renderedItemCount(), 160);
    for (qsizetype last = 159; last < 499; last = state.renderedItemCount() - 1) {
        state.loadMoreHistoryItemsIfNeeded(idAt(last));
    }
    EXPECT_EQ(state.renderedItemCount(), 500);
    state.loadMoreHistoryItemsIfNeeded(idAt(499));
    EXPECT_EQ(state.renderedItemCount(), 500);
    EXPECT_EQ(state.selectedID(), idAt(0));
}

TEST_F(LibraryListStateTest, ANewestCopySelectsItselfOnlyInThePlainState) {
    openWith(3);
    const auto copyArrives = [&](int minuteOffset) {
        entries.prepend(textEntry(QStringLiteral("new copy"), 200000 + minuteOffset));
        return entries.first().id;
    };

    state.setSelectedID(idAt(2));
    QUuid newest = copyArrives(1);
    state.rebuildDefaultItemsAndRefreshSelectingFirst({});
    EXPECT_EQ(state.selectedID(), newest);

    // Each of these keeps the user's row instead.
    const struct {
        const char* name;
        LibraryOverlays overlays;
        QString query;
        HistoryPresentationScope scope;
        bool moved;
    } keeping[] = {
        {"moved", {}, QString(), HistoryPresentationScope::all, true},
        {"query typed", {}, QStringLiteral(" "), HistoryPresentationScope::all, false},
        {"snippets scope", {}, QString(), HistoryPresentationScope::snippets, false},
        {"inline editor", {true, false, false}, QString(), HistoryPresentationScope::all, false},
        {"note sheet", {false, true, false}, QString(), HistoryPresentationScope::all, false},
        {"palette", {false, false, true}, QString(), HistoryPresentationScope::all, false},
    };
    snippets = {snippet(QStringLiteral("kept"), QStringLiteral("k"), 1)};
    for (int index = 0; index < int(std::size(keeping)); ++index) {
        const auto& c = keeping[index];
        SCOPED_TRACE(c.name);
        state.setQuery(c.query);
        state.setScope(c.scope);
        state.setDelayedCopyMaySelectFirst(true);
        state.rebuildDefaultItemsAndRefreshSelection(true);
        if (c.moved) {
            state.moveSelection(1);
        }
        const std::optional<QUuid> before = state.selectedID();
        ASSERT_TRUE(before);
        copyArrives(10 + index);
        state.rebuildDefaultItemsAndRefreshSelectingFirst(c.overlays);
        EXPECT_EQ(state.selectedID(), before);
    }
}

TEST_F(LibraryListStateTest, RepairKeepsAListedSelectionElseTakesTheFirst) {
    openWith(5);
    state.setSelectedID(idAt(3));
    state.repairSelection();
    EXPECT_EQ(state.selectedID(), idAt(3));

    const QUuid deleted = idAt(3);
    entries.removeAt(3);
    state.rebuildDefaultItemsAndRefreshSelection(false);
    EXPECT_EQ(state.selectedID(), idAt(0));

    state.setSelectedID(deleted);
    EXPECT_EQ(state.selectedItem()->id(), idAt(0)); // a stale selection shows the first row
    state.repairSelection(QList<LibraryItem>());
    EXPECT_EQ(state.selectedID(), std::nullopt);
}

TEST_F(LibraryListStateTest, ObserversHearOfEachChangeOnceTheStateIsWhole) {
    openWith(200);
    QSignalSpy installed(&state, &LibraryListState::filteredItemsChanged);
    QSignalSpy rendered(&state, &LibraryListState::renderedItemCountChanged);
    QSignalSpy selected(&state, &LibraryListState::selectedIDChanged);
    int consistentSelections = 0;
    QObject::connect(&state, &LibraryListState::selectedIDChanged, &state, [&] {
        consistentSelections +=
            state.selectedItem() && state.selectedItem()->id() == state.selectedID() ? 1 : 0;
    });

    state.setQuery(QStringLiteral("entry 15"));
    state.refreshItemsAndSelection(true, true);
    EXPECT_EQ(installed.count(), 1);
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_EQ(rendered.last().first().value<qsizetype>(), 12); // entries 15, 115 and 150 to 159
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(consistentSelections, 1);

    state.loadMoreHistoryItemsIfNeeded(idAt(5));
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_EQ(installed.count(), 1);
}

TEST_F(LibraryListStateTest, DeletingTheSelectedRowSelectsTheOneThatMovesUp) {
    openWith(5);
    const auto deleteAt = [&](qsizetype position) {
        const QUuid deleted = idAt(position);
        const std::optional<QUuid> next = state.selectionAfterDeleting(deleted);
        entries.removeIf([&](const ClipboardEntry& entry) { return entry.id == deleted; });
        // The store's own change notice rebuilds first and repairs to the first row.
        state.rebuildDefaultItemsAndRefreshSelection(false);
        state.rebuildAfterDeleting(next);
    };

    state.setSelectedID(idAt(2));
    const QUuid below = idAt(3);
    deleteAt(2);
    EXPECT_EQ(state.selectedID(), below);

    const QUuid secondToLast = idAt(2);
    state.setSelectedID(idAt(3));
    deleteAt(3);
    EXPECT_EQ(state.selectedID(), secondToLast);

    const QUuid kept = idAt(1);
    state.setSelectedID(kept);
    deleteAt(0);
    EXPECT_EQ(state.selectedID(), kept);

    // Within a search, the next row of the shown list, not of the whole library.
    openWith(12);
    state.setQuery(QStringLiteral("1"));
    state.refreshItemsAndSelection(true, true);
    ASSERT_EQ(state.filteredItems().size(), 3); // entries 1, 10 and 11
    const QUuid entry10 = idAt(1);
    deleteAt(0);
    EXPECT_EQ(state.selectedID(), entry10);
    deleteAt(0);
    deleteAt(0);
    EXPECT_EQ(state.selectedID(), std::nullopt);
}

TEST(HistorySelectionAfterDeletingTest, PicksTheRowThatMovesUp) {
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QUuid elsewhere = QUuid::createUuid();
    const struct {
        const char* name;
        QUuid deleted;
        std::optional<QUuid> selected;
        QList<QUuid> visible;
        std::optional<QUuid> expected;
    } cases[] = {
        {"middle row", b, b, {a, b, c}, c},
        {"last row", c, c, {a, b, c}, b},
        {"only row", a, a, {a}, std::nullopt},
        {"another row deleted", b, a, {a, b, c}, a},
        {"nothing selected", b, std::nullopt, {a, b, c}, std::nullopt},
        {"not listed", elsewhere, elsewhere, {a, b, c}, elsewhere},
        {"listed twice", b, b, {a, b, b, c}, c},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(historySelectionAfterDeleting(t.deleted, t.selected, t.visible), t.expected);
    }
}

} // namespace
