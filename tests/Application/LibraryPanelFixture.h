#pragma once

// The real library panel offscreen, shown by the real panel coordinator over the model
// harness's in-memory clipboard and a fake front application to return to.
#include "AppModelHarness.h"

#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo::testing {

class LibraryPanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        harness.workspace.frontmost = editor;
        harness.model->setPanelCoordinator(&coordinator);
    }

    // Opens the library on all items and waits until it can take keys.
    void openLibrary(HistorySelectionMode mode) {
        coordinator.showHistory(mode, HistoryPresentationScope::all, std::nullopt, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(coordinator.historyPanel()));
        settle();
    }
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    HistoryPanelView* view() { return coordinator.historyPanel()->view(); }
    QLineEdit* searchField() { return view()->searchField()->lineEdit(); }
    LibraryPanelController& controller() { return view()->controller(); }
    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
    // A key typed in the search field, where the panel's keys arrive.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(searchField(), key, modifiers);
    }
    QString clipboardText() {
        return QString::fromUtf8(
            harness.pasteboard.contents().value(QStringLiteral("public.utf8-plain-text")));
    }

    const RunningApplication editor = testApplication(0x400001, 4242, QStringLiteral("Editor"));
    AppModelHarness harness;
    PanelCoordinator coordinator{
        *harness.model, PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust}};
};

} // namespace corvalo::testing
