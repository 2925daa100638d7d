#include "LibraryFixtures.h"

#include "UI/Library/LibraryContextMenu.h"

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Action = LibraryContextAction;

QStringList titlesOf(const QList<LibraryContextMenuEntry>& menu) {
    QStringList titles;
    for (const LibraryContextMenuEntry& entry : menu) {
        titles.append(entry.isDivider() ? QStringLiteral("—") : entry.title);
    }
    return titles;
}

TEST(LibraryContextMenuTest, EntriesFollowTheItemKind) {
    const struct {
        const char* name;
        LibraryItem item;
        QStringList titles;
    } cases[] = {
        {"image without text",
         LibraryItem(imageEntry(1)),
         {"Paste", "Edit Image", "Copy OCR Text", "Retry OCR with Language…", "Copy a part…", "Edit Details…",
          "—", "Delete"}},
        {"text entry",
         LibraryItem(textEntry(QStringLiteral("hi"), 1)),
         {"Paste", "Paste as Plain Text", "Edit Before Pasting", "Copy a part…", "Edit Details…", "—",
          "Delete"}},
        {"snippet",
         LibraryItem(snippet(QStringLiteral("Sig"), QStringLiteral("Best"), 1)),
         {"Paste", "Paste as Plain Text", "Edit Before Pasting", "Edit Details…", "—", "Delete"}},
        {"file references",
         LibraryItem(filesEntry({QStringLiteral("/tmp/a.txt")}, 1)),
         {"Paste", "Copy a part…", "Edit Details…", "—", "Delete"}},
        {"screenshot with text",
         LibraryItem(screenshot(1, QStringLiteral("menu"))),
         {"Paste", "Paste as Plain Text", "Edit Image", "Copy OCR Text", "Retry OCR with Language…",
          "Copy a part…", "Edit Details…", "—", "Delete"}},
        {"screenshot without text",
         LibraryItem(screenshot(1)),
         {"Paste", "Edit Image", "Copy OCR Text", "Retry OCR with Language…", "Copy a part…", "Edit Details…",
          "—", "Delete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titlesOf(libraryContextMenu(c.item)), c.titles);
    }
}

TEST(LibraryContextMenuTest, EachEntryCarriesItsActionAndOnlyDeleteIsDestructive) {
    const QList<LibraryContextMenuEntry> menu =
        libraryContextMenu(LibraryItem(screenshot(1, QStringLiteral("x"))));
    QList<std::optional<Action>> actions;
    for (const LibraryContextMenuEntry& entry : menu) {
        actions.append(entry.action);
        EXPECT_EQ(entry.destructive, entry.action == Action::deleteItem);
    }
    EXPECT_EQ(actions, (QList<std::optional<Action>>{Action::paste, Action::pastePlainText, Action::edit,
                                                     Action::copyOCR, Action::retryOCR, Action::copyPart,
                                                     Action::editDetails, std::nullopt, Action::deleteItem}));
    // Paste follows no key: Return pastes only in paste mode, the menu always pastes.
    EXPECT_EQ(menu.first().keyHint, std::nullopt);
    EXPECT_EQ(menu.at(1).keyHint, QStringLiteral("⇧↩"));
    EXPECT_EQ(menu.last().keyHint, QStringLiteral("⌃D"));
    EXPECT_EQ(menu.last().symbol, QStringLiteral("trash"));
}

} // namespace
