#include "Platform/X11HotKeyGrabber.h"
#include "Shortcuts/GlobalHotKeyManager.h"

#include "support/TestHotKeyGrabber.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// Without an X display (here: no GUI application at all) the hot keys report why
// they are missing instead of failing silently or crashing.
TEST(X11HotKeyGrabberWithoutDisplay, EveryHotKeyIsAConflictThatNamesTheMissingDisplay) {
    X11HotKeyGrabber grabber;
    EXPECT_EQ(grabber.startListening([](quint32) {}), HotKeyGrabbing::noDisplayCode);
    EXPECT_EQ(grabber.grab(1, ShortcutDescriptor::defaults().at(ShortcutAction::showClipboard)),
              HotKeyGrabbing::noDisplayCode);

    GlobalHotKeyManager manager(grabber);
    const HotKeyStatuses statuses = manager.registerHotKeys(ShortcutDescriptor::defaults(), {});
    ASSERT_EQ(statuses.size(), 5U);
    for (const auto& [action, status] : statuses) {
        EXPECT_EQ(status, HotKeyRegistrationStatus::conflict(HotKeyGrabbing::noDisplayCode));
    }
    EXPECT_EQ(manager.validate(ShortcutDescriptor::defaults().at(ShortcutAction::captureOCR)),
              HotKeyRegistrationStatus::conflict(HotKeyGrabbing::noDisplayCode));
}

} // namespace
} // namespace corvalo
