// The library on a desktop without the accessibility bus: keystrokes may not be posted
// to other applications, so a paste becomes a copy and the user is told.
#include "LibraryPresentationFixture.h"

#include "Application/AppModel.h"
#include "Clipboard/ClipboardController.h"

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using testing::processEventsFor;
using testing::waitUntil;

class LibraryWithoutAccessibilityTest : public testing::LibraryPresentationFixture {
protected:
    void SetUp() override {
        LibraryPresentationFixture::SetUp();
        processEventsFor(600ms); // the background question to the bus has been answered
        ASSERT_FALSE(delegate->accessibilityTrust().isTrusted()) << "run without the accessibility bus";
    }
};

TEST_F(LibraryWithoutAccessibilityTest, APasteCopiesTheItemReturnsTheFocusAndSaysWhyNothingWasPasted) {
    model().clipboardStore().recordText(QStringLiteral("Copied instead"), QStringLiteral("Editor"));
    openLibraryWith(QStringLiteral("ctrl+shift+v"));
    type({QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] {
        return coordinator().toastPanel() != nullptr &&
               coordinator().toastPanel()->message() ==
                   QStringLiteral(
                       "Turn on desktop accessibility to paste automatically. The item was copied.");
    }));
    EXPECT_TRUE(peerIsFrontmost());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(nextPeerKey(800ms), std::nullopt);
    EXPECT_EQ(clipboard(), QByteArray("Copied instead"));
}

TEST_F(LibraryWithoutAccessibilityTest, TheShowClipboardHotKeyOpensTheLibraryWithoutCopying) {
    model().clipboardStore().recordText(QStringLiteral("Already here"), QStringLiteral("Editor"));
    openLibraryWith(QStringLiteral("ctrl+shift+c"));
    EXPECT_EQ(model().historySelectionMode(), HistorySelectionMode::copy);
    EXPECT_EQ(nextPeerKey(500ms), std::nullopt) << "no copy keystroke";
    EXPECT_FALSE(model().clipboardController().hasPendingSelectionCopy());
    EXPECT_EQ(model().clipboardStore().entries().size(), 1);
}

} // namespace
} // namespace corvalo
