// The X11 hot keys against a real X server: presses come from xdotool through XTest,
// and a second client (corvalo_key_grab_peer) holds or tries the same grabs.
#include "Platform/X11HotKeyGrabber.h"
#include "Platform/X11KeySymbols.h"
#include "Shortcuts/GlobalHotKeyManager.h"

#include "support/TestHotKeyGrabber.h"

#include "KeyGrabHolder.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using Status = HotKeyRegistrationStatus;
using Action = ShortcutAction;
using namespace corvalo::testing::hotkeys;

const ShortcutDescriptor controlShiftC = combo(VirtualKey::C, control | shift);

const QString peerProgram = QStringLiteral(CORVALO_KEY_GRAB_PEER);

// Sends the keys as xdotool names them ("ctrl+shift+c").
void press(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
}

// Whether another client could grab the combination now: 0 yes, 1 refused.
int peerTries(const QString& keysym, const QString& modifiers, const QString& variants) {
    return QProcess::execute(peerProgram, {QStringLiteral("try"), keysym, modifiers, variants});
}

QString lockState() {
    QProcess peer;
    peer.start(peerProgram, {QStringLiteral("locks")});
    peer.waitForFinished(5000);
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

// Another client holding a grab for as long as it lives.
class GrabHolder : public testing::KeyGrabHolder {
public:
    GrabHolder(const QString& keysym, const QString& modifiers, const QString& variants)
        : KeyGrabHolder(peerProgram, keysym, modifiers, variants) {}
};

class X11HotKeyGrabberTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs an X display: scripts/test-desktop.sh x11 ...";
    }

    // Records the actions whose handlers ran.
    HotKeyHandlers recordingHandlers() {
        HotKeyHandlers handlers;
        for (Action action : allCases<Action>()) {
            handlers[action] = [this, action] { ran.append(action); };
        }
        return handlers;
    }

    // Waits for one more handler to run; false when none does in time.
    bool waitForHandler(qsizetype countBefore) {
        return QTest::qWaitFor([&] { return ran.size() > countBefore; }, 3000);
    }

    X11HotKeyGrabber grabber;
    GlobalHotKeyManager manager{grabber};
    QList<Action> ran;
};

TEST_F(X11HotKeyGrabberTest, PressedHotKeysReachTheirHandlers) {
    struct Case {
        Action action;
        ShortcutDescriptor combination;
        const char* keys;
    };
    const std::vector<Case> cases{
        {Action::showClipboard, controlShiftC, "ctrl+shift+c"},
        {Action::pasteClipboard, combo(VirtualKey::Space, option), "alt+space"},
        {Action::showSnippets, combo(VirtualKey::Semicolon, control), "ctrl+semicolon"},
        {Action::captureScreenshot, combo(VirtualKey::K, command | option), "super+alt+k"},
        {Action::captureOCR, combo(VirtualKey::F5, shift), "shift+F5"},
    };
    ShortcutMap shortcuts;
    for (const Case& scenario : cases) {
        shortcuts.insert_or_assign(scenario.action, scenario.combination);
    }
    const HotKeyStatuses statuses = manager.registerHotKeys(shortcuts, recordingHandlers());
    for (const Case& scenario : cases) {
        ASSERT_EQ(statuses.at(scenario.action), Status::registered()) << scenario.keys;
    }

    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.keys);
        const qsizetype before = ran.size();
        press(QString::fromLatin1(scenario.keys));
        ASSERT_TRUE(waitForHandler(before));
        EXPECT_EQ(ran.last(), scenario.action);
    }

    // Other modifiers on the same key are not the hot key.
    const qsizetype before = ran.size();
    press(QStringLiteral("ctrl+c"));
    press(QStringLiteral("ctrl+alt+shift+c"));
    EXPECT_FALSE(waitForHandler(before));
}

TEST_F(X11HotKeyGrabberTest, LockKeysDoNotStopAHotKey) {
    manager.registerHotKeys({{Action::showClipboard, controlShiftC}}, recordingHandlers());
    const std::vector<std::pair<QStringList, QString>> cases{
        {{QStringLiteral("Num_Lock")}, QStringLiteral("numlock")},
        {{QStringLiteral("Caps_Lock")}, QStringLiteral("capslock")},
        {{QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}, QStringLiteral("numlock capslock")},
    };
    for (const auto& [locks, expectedState] : cases) {
        SCOPED_TRACE(expectedState.toStdString());
        for (const QString& lock : locks) {
            press(lock);
        }
        EXPECT_EQ(lockState(), expectedState);
        const qsizetype before = ran.size();
        press(QStringLiteral("ctrl+shift+c"));
        EXPECT_TRUE(waitForHandler(before));
        for (const QString& lock : locks) {
            press(lock);
        }
        ASSERT_EQ(lockState(), QStringLiteral("none"));
    }
}

TEST_F(X11HotKeyGrabberTest, ACombinationAnotherClientHoldsIsAConflictThatLeavesNoGrabBehind) {
    // The other client holds only the plain variant, so our NumLock variant would succeed.
    GrabHolder holder(QStringLiteral("c"), QStringLiteral("ctrl+shift"), QStringLiteral("plain"));
    ASSERT_EQ(holder.answer(), QStringLiteral("held"));

    const HotKeyStatuses statuses =
        manager.registerHotKeys({{Action::showClipboard, controlShiftC},
                                 {Action::pasteClipboard, combo(VirtualKey::V, control | shift)}},
                                recordingHandlers());

    EXPECT_EQ(statuses.at(Action::showClipboard), Status::conflict(HotKeyGrabbing::takenCode));
    EXPECT_EQ(statuses.at(Action::pasteClipboard), Status::registered());
    EXPECT_EQ(manager.validate(controlShiftC), Status::conflict(HotKeyGrabbing::takenCode));
    for (const QString& variant : {QStringLiteral("numlock"), QStringLiteral("capslock")}) {
        EXPECT_EQ(peerTries(QStringLiteral("c"), QStringLiteral("ctrl+shift"), variant), 0)
            << variant.toStdString() << " variant is still free";
    }
    EXPECT_EQ(peerTries(QStringLiteral("v"), QStringLiteral("ctrl+shift"), QStringLiteral("all")), 1);
}

TEST_F(X11HotKeyGrabberTest, ReleasedHotKeysCanBeGrabbedByOthers) {
    manager.registerHotKeys(ShortcutDescriptor::defaults(), recordingHandlers());
    for (const QString& variant : {QStringLiteral("plain"), QStringLiteral("numlock"),
                                   QStringLiteral("capslock"), QStringLiteral("all")}) {
        EXPECT_EQ(peerTries(QStringLiteral("c"), QStringLiteral("ctrl+shift"), variant), 1)
            << variant.toStdString();
    }

    // A new registration without the action releases its old combination.
    manager.registerHotKeys({{Action::pasteClipboard, combo(VirtualKey::V, control | shift)}},
                            recordingHandlers());
    EXPECT_EQ(peerTries(QStringLiteral("c"), QStringLiteral("ctrl+shift"), QStringLiteral("all")), 0);

    // A probe keeps nothing.
    EXPECT_EQ(manager.validate(combo(VirtualKey::J, control | option)), Status::available());
    EXPECT_EQ(peerTries(QStringLiteral("j"), QStringLiteral("ctrl+alt"), QStringLiteral("all")), 0);

    manager.stop();
    EXPECT_EQ(peerTries(QStringLiteral("v"), QStringLiteral("ctrl+shift"), QStringLiteral("all")), 0);
    const qsizetype before = ran.size();
    press(QStringLiteral("ctrl+shift+v"));
    EXPECT_FALSE(waitForHandler(before)) << "nothing reaches a stopped manager";
}

TEST(X11KeySymbols, StoredKeyCodesBecomeTheKeysymsTheirKeysType) {
    const std::vector<std::pair<VirtualKey, quint32>> cases{
        {VirtualKey::C, 0x0063},             // c
        {VirtualKey::Space, 0x0020},         // space
        {VirtualKey::Semicolon, 0x003b},     // semicolon
        {VirtualKey::Grave, 0x0060},         // grave
        {VirtualKey::Digit3, 0x0033},        // 3
        {VirtualKey::Return, 0xff0d},        // Return
        {VirtualKey::LeftArrow, 0xff51},     // Left
        {VirtualKey::PageDown, 0xff56},      // Next
        {VirtualKey::F5, 0xffc2},            // F5
        {VirtualKey::F20, 0xffd1},           // F20
        {VirtualKey::Keypad1, 0xffb1},       // KP_1
        {VirtualKey::KeypadEnter, 0xff8d},   // KP_Enter
        {VirtualKey::KeypadDecimal, 0xffae}, // KP_Decimal
        {VirtualKey::VolumeUp, 0x1008ff13},  // XF86AudioRaiseVolume
    };
    for (const auto& [key, keysym] : cases) {
        EXPECT_EQ(X11KeySymbols::keysym(code(key)), keysym) << code(key);
    }
    for (quint32 keyCode = 0; keyCode < 0x80; ++keyCode) {
        EXPECT_EQ(X11KeySymbols::keysym(keyCode).has_value(), VirtualKeyCodes::toQtKey(keyCode).has_value())
            << "every key position has a keysym: " << keyCode;
    }
    EXPECT_EQ(X11KeySymbols::keysym(0xFFFF), std::nullopt);
}

// A keystroke the program posts itself (Ctrl+Shift+V into a terminal) must reach the
// application, not come back as the program's own hot key: the grab steps aside for it
// and is back afterwards.
TEST_F(X11HotKeyGrabberTest, ASuspendedGrabLetsTheKeystrokeThroughAndComesBack) {
    manager.registerHotKeys({{Action::pasteClipboard, combo(VirtualKey::V, control | shift)}},
                            recordingHandlers());
    const QKeyCombination pasteKeys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V);

    grabber.suspendGrab(pasteKeys);
    EXPECT_EQ(peerTries(QStringLiteral("v"), QStringLiteral("ctrl+shift"), QStringLiteral("all")), 0)
        << "while suspended, the combination is free";
    qsizetype before = ran.size();
    press(QStringLiteral("ctrl+shift+v"));
    EXPECT_FALSE(waitForHandler(before));

    grabber.resumeGrab(pasteKeys);
    EXPECT_EQ(peerTries(QStringLiteral("v"), QStringLiteral("ctrl+shift"), QStringLiteral("all")), 1);
    before = ran.size();
    press(QStringLiteral("ctrl+shift+v"));
    ASSERT_TRUE(waitForHandler(before));
    EXPECT_EQ(ran.last(), Action::pasteClipboard);

    // A keystroke no hot key holds suspends nothing.
    grabber.suspendGrab(QKeyCombination(Qt::ControlModifier, Qt::Key_V));
    EXPECT_EQ(peerTries(QStringLiteral("v"), QStringLiteral("ctrl+shift"), QStringLiteral("plain")), 1);
    grabber.resumeGrab(QKeyCombination(Qt::ControlModifier, Qt::Key_V));
}

} // namespace
} // namespace corvalo
