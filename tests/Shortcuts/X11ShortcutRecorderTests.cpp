// The Shortcuts tab's recorder against a real X server: a recorded combination is
// grabbed at once, and one another client holds is refused while the earlier hot key
// keeps working. Presses come from xdotool; corvalo_key_grab_peer is the other client.
#include "Application/AppModel.h"
#include "Application/ShortcutRecorder.h"
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Models/KeyText.h"
#include "Platform/X11HotKeyGrabber.h"
#include "UI/Settings/ShortcutRecorderButton.h"
#include "support/TemporaryHome.h"
#include "support/TestHotKeyGrabber.h"

#include "FakeApplicationWorkspace.h"
#include "InMemoryPasteboard.h"
#include "KeyGrabHolder.h"
#include "RecordingKeystrokePoster.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

const QString peerProgram = QStringLiteral(CORVALO_KEY_GRAB_PEER);

void press(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
}

// Another client holding a grab for as long as it lives.
class GrabHolder : public testing::KeyGrabHolder {
public:
    GrabHolder(const QString& keysym, const QString& modifiers)
        : KeyGrabHolder(peerProgram, keysym, modifiers, QStringLiteral("plain")) {}
};

class X11ShortcutRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs an X display: scripts/test-desktop.sh x11 ...";
        model =
            std::make_unique<AppModel>(grabber, [this](ClipboardStore& store, const SettingsStore& settings) {
                return std::make_shared<ClipboardController>(
                    store, settings,
                    ClipboardController::Platform{pasteboard, writer, workspace, keystrokes, nullptr},
                    [](qint32, const QString&) { return std::optional<ClipboardSourceContext>(); });
            });
        model->start();
    }
    void TearDown() override {
        if (model) {
            model->stop();
        }
    }

    // Whether the action's hot key runs when the keys are pressed.
    bool runs(ShortcutAction action, const QString& keys) {
        bool ran = false;
        const QMetaObject::Connection connection =
            QObject::connect(&model->hotKeyManager(), &GlobalHotKeyManager::hotKeyPressed,
                             [&](ShortcutAction pressed) { ran = ran || pressed == action; });
        press(keys);
        const bool answered = QTest::qWaitFor([&] { return ran; }, 3000);
        QObject::disconnect(connection);
        return answered;
    }

    testing::TemporaryHome home;
    X11HotKeyGrabber grabber;
    testing::InMemoryPasteboard pasteboard;
    PasteboardWritingAdapter writer{pasteboard};
    testing::FakeApplicationWorkspace workspace;
    testing::RecordingKeystrokePoster keystrokes;
    std::unique_ptr<AppModel> model;
};

TEST_F(X11ShortcutRecorderTest, ARecordedCombinationWorksAtOnceAndARefusedOneLeavesTheOldOne) {
    ShortcutRecorder recorder(*model, ShortcutAction::captureOCR);
    ASSERT_TRUE(runs(ShortcutAction::captureOCR, "ctrl+shift+o"));

    recorder.startRecording();
    recorder.handleKeyPress(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.feedback(), std::nullopt);
    EXPECT_TRUE(runs(ShortcutAction::captureOCR, "ctrl+alt+k"));

    GrabHolder other(QStringLiteral("j"), QStringLiteral("ctrl+alt"));
    ASSERT_EQ(other.answer(), QStringLiteral("held"));
    recorder.startRecording();
    recorder.handleKeyPress(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.feedback(), QStringLiteral("Could not register"));
    EXPECT_EQ(model->settingsStore().settings().shortcuts.at(ShortcutAction::captureOCR).displayString(),
              QStringLiteral("⌃⌥K"));
    EXPECT_TRUE(runs(ShortcutAction::captureOCR, "ctrl+alt+k"));
}

// Under X11 a combination another client has grabbed goes to that client; the recorder
// holds the keyboard while it records, so the press reaches it and the refusal shows.
TEST_F(X11ShortcutRecorderTest, TheRecorderSeesACombinationAnotherClientHolds) {
    ShortcutRecorderButton row(*model, ShortcutAction::captureOCR);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    GrabHolder other(QStringLiteral("j"), QStringLiteral("ctrl+alt"));
    ASSERT_EQ(other.answer(), QStringLiteral("held"));

    row.button()->click();
    ASSERT_TRUE(row.recorder().isRecording());
    press(QStringLiteral("ctrl+alt+j"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.recorder().isRecording(); }, 3000));
    EXPECT_EQ(row.statusLabel()->text(), QStringLiteral("Could not register"));
    EXPECT_EQ(row.button()->text(), KeyText::isolated(QStringLiteral("⌃⇧O")));
    EXPECT_TRUE(runs(ShortcutAction::captureOCR, QStringLiteral("ctrl+shift+o")));

    // Escape ends recording without a change.
    row.button()->click();
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row.recorder().isRecording(); }, 3000));
    EXPECT_TRUE(row.statusLabel()->isHidden());
}

} // namespace
} // namespace corvalo
