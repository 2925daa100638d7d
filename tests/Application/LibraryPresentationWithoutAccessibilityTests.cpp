// The library on a desktop without the accessibility bus. Posting keystrokes needs no
// permission on X11, so the library pastes and the show-clipboard hot key copies the
// selection as they do with the bus; only the source window's address cannot be read.
#include "LibraryPresentationFixture.h"

#include "Application/AppModel.h"
#include "Clipboard/ClipboardController.h"

#include <QDir>
#include <QFile>

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using testing::PeerProcess;
using testing::processEventsFor;
using testing::runToEnd;
using testing::waitUntil;

class LibraryWithoutAccessibilityTest : public testing::LibraryPresentationFixture {
protected:
    void SetUp() override {
        LibraryPresentationFixture::SetUp();
        processEventsFor(600ms); // the background question to the bus has been answered
        ASSERT_FALSE(delegate->accessibilityTrust().readsAccessibleContent())
            << "run without the accessibility bus";
        ASSERT_TRUE(delegate->accessibilityTrust().isTrusted()) << "XTest is there";
    }

    ClipboardEntry record(const QString& text) {
        return *model().clipboardStore().recordText(text, QStringLiteral("Editor"));
    }
};

TEST_F(LibraryWithoutAccessibilityTest, TheFoundItemIsPastedIntoTheApplication) {
    record(QStringLiteral("Pasted without a bus"));
    record(QStringLiteral("Newest, not wanted"));
    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    runToEnd(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("without a bus")});
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<LibraryItem> selected = panel()->view()->controller().selectedItem();
        return selected && selected->clipboardEntry() != nullptr &&
               selected->clipboardEntry()->text == QStringLiteral("Pasted without a bus");
    }));
    type({QStringLiteral("Return")});

    const std::optional<QString> key = nextPeerKey(3s);
    ASSERT_TRUE(key.has_value()) << "no paste keystroke reached the application";
    EXPECT_EQ(*key, QStringLiteral("key Ctrl+V"));
    EXPECT_TRUE(peerIsFrontmost());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(clipboard(), QByteArray("Pasted without a bus"));
    EXPECT_EQ(coordinator().toastPanel(), nullptr) << "nothing to excuse";
}

TEST_F(LibraryWithoutAccessibilityTest, TheShowClipboardHotKeyCopiesTheSelectionFirst) {
    record(QStringLiteral("Already here"));
    activatePeer();
    type({QStringLiteral("ctrl+shift+c")});
    const std::optional<QString> copy = nextPeerKey(3s);
    ASSERT_TRUE(copy.has_value()) << "no copy keystroke reached the application";
    EXPECT_EQ(*copy, QStringLiteral("key Ctrl+C"));
    ASSERT_TRUE(waitUntil([&] { return libraryIsReadyForKeys(); }));
    ASSERT_TRUE(waitUntil(
        [&] { return model().clipboardStore().entries().first().text == QStringLiteral("Selected words"); }));
    EXPECT_EQ(model().clipboardStore().entries().first().sourceApplicationName, QStringLiteral("Peer"));
    EXPECT_EQ(model().clipboardStore().entries().size(), 2);
}

// xterm pastes PRIMARY on Shift+Insert: it must get the chosen item, not whatever was
// selected last somewhere else.
TEST_F(LibraryWithoutAccessibilityTest, AnXtermReceivesTheFoundItemNotAnOlderSelection) {
    record(QStringLiteral("echo from the library"));
    record(QStringLiteral("Newest, not wanted"));
    PeerProcess olderSelection(QStringLiteral("xclip"),
                               {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                QStringLiteral("primary"), QStringLiteral("-i")},
                               "an older selection", PeerProcess::Errors::hidden);
    ASSERT_TRUE(waitUntil([&] {
        return runToEnd(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")}) ==
               QByteArray("an older selection");
    }));

    // What the terminal receives goes straight to a file, a character at a time.
    const QString received = QDir(home.path()).filePath(QStringLiteral("xterm-received"));
    PeerProcess xterm(QStringLiteral("xterm"),
                      {QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-e"),
                       QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("stty -icanon -echo; exec cat > \"$0\""), received},
                      {}, PeerProcess::Errors::hidden);
    std::optional<RunningApplication> terminal;
    ASSERT_TRUE(waitUntil(
        [&] {
            terminal = workspace.frontmostApplication();
            return terminal && terminal->windowClass == QStringLiteral("XTerm") && QFile::exists(received);
        },
        10s))
        << "xterm did not come up";
    ASSERT_TRUE(terminal->isTerminal);

    type({QStringLiteral("ctrl+shift+v")});
    ASSERT_TRUE(waitUntil([&] { return libraryIsReadyForKeys(); }));
    runToEnd(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("from the library")});
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<LibraryItem> selected = panel()->view()->controller().selectedItem();
        return selected && selected->clipboardEntry() != nullptr &&
               selected->clipboardEntry()->text == QStringLiteral("echo from the library");
    }));
    type({QStringLiteral("Return")});

    QByteArray typed;
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile file(received);
            typed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return !typed.isEmpty();
        },
        5s))
        << "nothing reached the terminal";
    processEventsFor(300ms);
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("echo from the library"));
    EXPECT_EQ(clipboard(), QByteArray("echo from the library"));
    EXPECT_EQ(model().clipboardStore().entries().size(), 2) << "the write to PRIMARY is not recorded";
}

} // namespace
} // namespace corvalo
