#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SettingsStore.h"
#include "Persistence/SnippetStore.h"
#include "UI/Library/LibraryListState.h"
#include "UI/Library/LibraryStoreItems.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The library over the real stores of a temporary data folder, the way the panel wires it.
class LibraryStoreItemsTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    ClipboardStore clipboard{settings};
    ScreenshotStore screenshots{settings};
    SnippetStore snippets;
    LibraryStoreItems items{clipboard, screenshots, snippets};
    LibraryListState state{[this] { return items.makeAllItems(); }};

    LibraryStoreItemsTest() {
        QObject::connect(&items, &LibraryStoreItems::entriesChanged, &state,
                         [this] { state.rebuildDefaultItemsAndRefreshSelection(false); });
    }
};

TEST_F(LibraryStoreItemsTest, ListsEveryStoreAndFollowsTheirChanges) {
    QSignalSpy changed(&items, &LibraryStoreItems::entriesChanged);
    const std::optional<ClipboardEntry> copy = clipboard.recordText(QStringLiteral("first copy"));
    ASSERT_TRUE(copy);
    const auto shot = screenshots.add(pngBytes(), 4, 3);
    ASSERT_TRUE(shot);
    const SnippetEntry sig = snippets.add(QStringLiteral("Sig"), QStringLiteral("Best, Ana"), std::nullopt);
    EXPECT_GE(changed.count(), 3);

    const QList<LibraryItem> all = items.makeAllItems();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).id(), copy->id);
    EXPECT_EQ(all.at(1).id(), shot->id);
    EXPECT_EQ(all.at(2).id(), sig.id);
    EXPECT_EQ(state.defaultItems().size(), 3);

    // A store change rebuilds the list and keeps the user's row...
    state.setSelectedID(sig.id);
    state.setDelayedCopyMaySelectFirst(false);
    const std::optional<ClipboardEntry> second = clipboard.recordText(QStringLiteral("second copy"));
    ASSERT_TRUE(second);
    EXPECT_EQ(state.filteredItems().size(), 4);
    EXPECT_EQ(state.selectedID(), sig.id);

    // ...and a copy recorded for a panel still in its plain state becomes the selection.
    state.setDelayedCopyMaySelectFirst(true);
    const std::optional<ClipboardEntry> third = clipboard.recordText(QStringLiteral("third copy"));
    ASSERT_TRUE(third);
    state.rebuildDefaultItemsAndRefreshSelectingFirst({});
    EXPECT_EQ(state.selectedID(), third->id);
}

TEST_F(LibraryStoreItemsTest, AnEditedRecordIsANewSnapshotAndTheOthersAreKept) {
    const std::optional<ClipboardEntry> copy = clipboard.recordText(QStringLiteral("some text"));
    const SnippetEntry sig = snippets.add(QStringLiteral("Sig"), QStringLiteral("Best"), std::nullopt);
    ASSERT_TRUE(copy);
    const QList<LibraryItem> before = items.makeAllItems();

    ASSERT_TRUE(
        clipboard.setMetadata(QStringLiteral("Titled"), QStringLiteral("a note"), std::nullopt, copy->id));
    const QList<LibraryItem> after = items.makeAllItems();
    ASSERT_EQ(after.size(), 2);
    EXPECT_NE(after.at(0).revision(), before.at(0).revision());
    EXPECT_EQ(after.at(0).name(), QStringLiteral("Titled"));
    EXPECT_EQ(after.at(1).revision(), before.at(1).revision());

    state.rebuildDefaultItemsAndRefreshSelection(true);
    state.setQuery(QStringLiteral("note"));
    state.refreshItemsAndSelection(true, true);
    ASSERT_EQ(state.filteredItems().size(), 1);
    EXPECT_EQ(state.filteredItems().first().id(), copy->id);
}

// The library lists the store's records themselves, not copies, and a record that stays
// keeps its item (and its prepared search texts) when another is copied.
TEST_F(LibraryStoreItemsTest, ItemsShareTheStoresRecords) {
    ASSERT_TRUE(clipboard.recordText(QStringLiteral("first copy")));
    const QList<LibraryItem> before = items.makeAllItems();
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().clipboardEntry(), &clipboard.entries().first());

    ASSERT_TRUE(clipboard.recordText(QStringLiteral("second copy")));
    const QList<LibraryItem> after = items.makeAllItems();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(0).clipboardEntry(), &clipboard.entries().at(0));
    EXPECT_EQ(after.at(1).clipboardEntry(), &clipboard.entries().at(1));
    EXPECT_EQ(after.at(1).revision(), before.first().revision());
}

} // namespace
