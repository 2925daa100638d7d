// The road of one paste on a real desktop: the hot keys open the library over the
// application the user works in, a choice puts the item on the clipboard, the library
// goes away, that application comes back and, when the choice pastes, receives exactly
// one paste keystroke.
#include "LibraryPresentationFixture.h"

#include "Application/AppModel.h"
#include "Application/MenuBarItems.h"
#include "Clipboard/ClipboardController.h"

#include <QFile>
#include <QThread>

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using testing::processEventsFor;
using testing::waitUntil;

class LibraryPresentationTest : public testing::LibraryPresentationFixture {
protected:
    void SetUp() override {
        LibraryPresentationFixture::SetUp();
        ASSERT_TRUE(waitForTrust(true)) << "the accessibility bus does not answer";
    }

    ClipboardEntry record(const QString& text,
                          const std::optional<QMap<QString, QByteArray>>& rich = std::nullopt) {
        return *model().clipboardStore().recordText(text, QStringLiteral("Editor"), std::nullopt,
                                                    std::nullopt, rich);
    }

    // After a paste: the peer is in front again and got exactly one Ctrl+V.
    void expectOnePasteIntoThePeer() {
        const std::optional<QString> key = nextPeerKey(3s);
        ASSERT_TRUE(key.has_value()) << "no paste keystroke reached the peer";
        EXPECT_EQ(*key, QStringLiteral("key Ctrl+V"));
        EXPECT_TRUE(peerIsFrontmost());
        EXPECT_EQ(nextPeerKey(700ms), std::nullopt) << "a second keystroke";
    }
};

TEST_F(LibraryPresentationTest, ThePasteHotKeyOpensTheLibraryWithTheSearchFieldFocused) {
    record(QStringLiteral("First"));
    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    EXPECT_EQ(model().historySelectionMode(), HistorySelectionMode::paste);
    EXPECT_EQ(model().historyPresentationScope(), HistoryPresentationScope::all);
    ASSERT_TRUE(coordinator().returnApplication().has_value());
    EXPECT_EQ(coordinator().returnApplication()->window, peerWindow);
    EXPECT_EQ(panel()->size(), PanelCoordinator::historyPanelDefaultSize);

    // Presenting it again reuses the same panel.
    HistoryPanel* first = panel();
    type({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return peerIsFrontmost() && !panel()->isVisible(); }));
    openLibraryWith(QStringLiteral("ctrl+shift+b"));
    EXPECT_EQ(panel(), first);
    EXPECT_EQ(model().historyPresentationScope(), HistoryPresentationScope::snippets);
}

TEST_F(LibraryPresentationTest, ReturnPastesTheChosenItemIntoThePreviousApplicationOnce) {
    const ClipboardEntry older = record(QStringLiteral("Older item"));
    record(QStringLiteral("Newest item"));
    QThread::msleep(5); // so that the new creation time differs
    openLibraryWith(QStringLiteral("ctrl+shift+v"));

    type({QStringLiteral("Down"), QStringLiteral("Return")});
    expectOnePasteIntoThePeer();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(clipboard(), QByteArray("Older item"));
    const ClipboardEntry& top = model().clipboardStore().entries().first();
    EXPECT_EQ(top.id, older.id) << "the item moves to the top of the history";
    EXPECT_GT(top.createdAt, older.createdAt);
    EXPECT_EQ(model().clipboardStore().entries().size(), 2) << "the program's own write is not recorded";
}

TEST_F(LibraryPresentationTest, ShiftReturnPastesOnlyThePlainText) {
    record(QStringLiteral("Bold words"),
           QMap<QString, QByteArray>{{QStringLiteral("public.html"), QByteArray("<b>Bold words</b>")}});
    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    type({QStringLiteral("shift+Return")});
    expectOnePasteIntoThePeer();
    EXPECT_EQ(clipboard(), QByteArray("Bold words"));
    const QByteArray targets = clipboard(QStringLiteral("TARGETS"));
    EXPECT_FALSE(targets.contains("text/html")) << targets.toStdString();
}

TEST_F(LibraryPresentationTest, InCopyModeTheItemIsCopiedAndTheFocusReturnsWithoutAPaste) {
    record(QStringLiteral("Copied only"));
    activatePeer();
    delegate->perform(MenuBarCommand::openClipboard);
    ASSERT_TRUE(waitUntil([&] { return libraryIsReadyForKeys(); }));
    EXPECT_EQ(model().historySelectionMode(), HistorySelectionMode::copy);

    type({QStringLiteral("Return")});
    // On failure, tells a Return that never reached the library from a focus that was not returned.
    ASSERT_TRUE(waitUntil([&] { return peerIsFrontmost(); }))
        << "the library is " << (panel()->isVisible() ? "still" : "no longer")
        << " on screen, the clipboard holds \"" << clipboard().toStdString() << "\", the frontmost window is "
        << (workspace.frontmostApplication() ? workspace.frontmostApplication()->window : 0) << " (the panel is "
        << panel()->winId() << "), Qt's focus window is "
        << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->winId() : 0) << ", "
        << (panel()->view()->controller().selectedItem() ? "a row is" : "no row is") << " selected";
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(nextPeerKey(800ms), std::nullopt);
    EXPECT_EQ(clipboard(), QByteArray("Copied only"));
}

TEST_F(LibraryPresentationTest, EscapeReturnsTheFocusAndPastesNothing) {
    record(QStringLiteral("Not chosen"));
    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    type({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return peerIsFrontmost(); }));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(nextPeerKey(800ms), std::nullopt);
    EXPECT_FALSE(coordinator().returnApplication().has_value());
}

TEST_F(LibraryPresentationTest, TheLibraryHidesWhenTheUserTurnsToAnotherApplication) {
    const ClipboardEntry entry = record(QStringLiteral("Left alone"));
    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    activatePeer();
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }));
    EXPECT_EQ(nextPeerKey(500ms), std::nullopt);
    EXPECT_EQ(model().clipboardStore().entries().first().createdAt, entry.createdAt) << "nothing was chosen";
}

TEST_F(LibraryPresentationTest, TheSnippetsHotKeyPastesASnippetAndRecordsItsUse) {
    record(QStringLiteral("A history item"));
    model().snippetStore().add(QStringLiteral("Greeting"), QStringLiteral("Kind regards"), std::nullopt);
    openLibraryWith(QStringLiteral("ctrl+shift+b"));
    type({QStringLiteral("Return")});
    expectOnePasteIntoThePeer();
    EXPECT_EQ(clipboard(), QByteArray("Kind regards"));
    EXPECT_TRUE(model().snippetStore().entries().first().lastUsedAt.has_value());
}

TEST_F(LibraryPresentationTest, AnItemThatCannotBeCopiedKeepsTheLibraryOpenAndPastesNothing) {
    // The store never decodes what it takes for a PNG; the file is gone before it is read.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(32, 'x');
    const std::optional<ClipboardEntry> entry =
        model().clipboardStore().recordImage(png, QStringLiteral("Editor"));
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(QFile::remove(model().clipboardStore().imageURL(*entry)->toLocalFile()));

    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    type({QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] {
        return coordinator().toastPanel() != nullptr &&
               coordinator().toastPanel()->message() == QStringLiteral("The item could not be copied.");
    }));
    EXPECT_TRUE(panel()->isVisible()) << "the library stays open for another choice";
    EXPECT_EQ(nextPeerKey(800ms), std::nullopt);
    ASSERT_TRUE(coordinator().returnApplication().has_value()) << "kept for the next attempt";
    EXPECT_EQ(coordinator().returnApplication()->window, peerWindow);
}

TEST_F(LibraryPresentationTest, TheShowClipboardHotKeyCopiesTheSelectionBeforeTheLibraryShowsIt) {
    record(QStringLiteral("Something older"));
    activatePeer();
    type({QStringLiteral("ctrl+shift+c")});
    const std::optional<QString> copy = nextPeerKey(3s);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, QStringLiteral("key Ctrl+C"));
    ASSERT_TRUE(waitUntil([&] { return libraryIsReadyForKeys(); }));
    EXPECT_EQ(model().historySelectionMode(), HistorySelectionMode::copy);
    ASSERT_TRUE(waitUntil(
        [&] { return model().clipboardStore().entries().first().text == QStringLiteral("Selected words"); }));
    const ClipboardEntry& copied = model().clipboardStore().entries().first();
    EXPECT_EQ(copied.sourceApplicationName, QStringLiteral("Peer"));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<LibraryItem> selected = panel()->view()->controller().selectedItem();
        return selected && selected->id() == copied.id;
    })) << "the copied selection is the selected first row";
    EXPECT_EQ(model().clipboardStore().entries().size(), 2) << "recorded once";
    EXPECT_FALSE(model().clipboardController().hasPendingSelectionCopy());
}

} // namespace
} // namespace corvalo
