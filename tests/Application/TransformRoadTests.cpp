// Transforms on the road a user takes: the real library panel and its palette, opened by
// the real panel coordinator, run a transform with its keys; the transform panel streams
// the answer of the loopback model server, copies it and records it in the history.
#include "LibraryPanelFixture.h"

#include "Intelligence/ModelServer.h"
#include "Models/TransformActions.h"
#include "Persistence/UserDefaults.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/LibraryPalettePresenter.h"
#include "UI/Palette/LibraryActionPaletteView.h"
#include "UI/Palette/LibraryInstructionComposerView.h"
#include "UI/Transform/LineLimitedLabel.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"
#include "support/FakeModelServer.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::FakeModelServer;

// The program finds its model server through the environment when it first needs it:
// the fake is up and named there before any test runs.
class ModelServerEnvironment : public ::testing::Environment {
public:
    static FakeModelServer& fake() { return *s_fake; }

    void SetUp() override {
        s_fake = new FakeModelServer();
        s_fake->refuseGuidedRequests();
        qputenv("CORVALO_MODEL_URL", s_fake->baseUrl().toUtf8());
        qputenv("CORVALO_MODEL", "test-model");
        ModelServer::shared().setStallTimeout(5000);
    }
    void TearDown() override {
        delete s_fake;
        s_fake = nullptr;
    }

private:
    static inline FakeModelServer* s_fake = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ModelServerEnvironment);

class TransformRoadTest : public testing::LibraryPanelFixture {
protected:
    FakeModelServer& fake() { return ModelServerEnvironment::fake(); }

    void SetUp() override {
        LibraryPanelFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return ModelServer::shared().availability() == FoundationModelAvailability::available; },
            10000));
    }
    void TearDown() override {
        // A run still going ends before the next test queues its answers.
        if (TransformPanel* panel = coordinator.transformPanel()) {
            panel->hide();
        }
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 20000));
    }

    // The item is copied in another application; the library opens on it.
    void openLibraryOn(const QString& text) {
        harness.copyFromAnotherApplication(text);
        openLibrary(HistorySelectionMode::copy);
        ASSERT_TRUE(controller().selectedItem().has_value());
    }
    // The transform panel a key of the library opened, once it is on screen.
    TransformPanelView* transformView() {
        TransformPanel* panel = coordinator.transformPanel();
        if (panel == nullptr || !panel->isVisible()) {
            return nullptr;
        }
        return panel->view();
    }
    TransformPanelView* waitForTransformPanel() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return transformView() != nullptr; }, 10000));
        return transformView();
    }
    static bool waitUntilDone(TransformPanelView* view, int timeoutMs = 30000) {
        return QTest::qWaitFor([&] { return !view->model().isGenerating(); }, timeoutMs);
    }
    // A key as the user types it: to the widget that has the keyboard focus.
    static void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
    const ClipboardEntry& newestEntry() { return harness.model->clipboardStore().entries().first(); }
    QList<QJsonObject> streamedRequests() {
        QList<QJsonObject> streamed;
        for (const QJsonObject& request : fake().chatRequests()) {
            if (request.value(QStringLiteral("stream")).toBool()) {
                streamed.append(request);
            }
        }
        return streamed;
    }
    static QString userPrompt(const QJsonObject& request) {
        return request.value(QStringLiteral("messages"))
            .toArray()
            .at(1)
            .toObject()
            .value(QStringLiteral("content"))
            .toString();
    }
};

TEST_F(TransformRoadTest, SummarizeFromTheLibraryStreamsCopiesAndRecordsTheResult) {
    fake().enqueue(FakeModelServer::stream(
        {QStringLiteral("The team"), QStringLiteral(" meets"), QStringLiteral(" on Monday.")}, 40));
    openLibraryOn(QStringLiteral("Reminder: the whole team meets on Monday at nine to plan the release."));
    press(Qt::Key_S, Qt::ControlModifier);

    TransformPanelView* view = waitForTransformPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(coordinator.transformPanel()->windowTitle(), QStringLiteral("Summarize"));
    EXPECT_EQ(view->sourceEditor()->toPlainText(),
              QStringLiteral("Reminder: the whole team meets on Monday at nine to plan the release."));
    ASSERT_TRUE(waitUntilDone(view));
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("The team meets on Monday."));
    EXPECT_EQ(view->statusLabel()->fullText(), QStringLiteral("Ready · copied"));
    EXPECT_TRUE(view->copyButton()->isEnabled());

    // Copied by itself, and recorded under the transform's name; the panel stays.
    EXPECT_EQ(clipboardText(), QStringLiteral("The team meets on Monday."));
    EXPECT_EQ(newestEntry().text, QStringLiteral("The team meets on Monday."));
    EXPECT_EQ(newestEntry().transformName, QStringLiteral("Summarize"));
    EXPECT_TRUE(coordinator.transformPanel()->isVisible());
    // The keys now go to the result, which the user may edit before copying again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->hasFocus(); }, 5000));

    // Control-C copies the edited result and closes both panels.
    view->resultEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->resultEditor(), QStringLiteral(" Bring notes."));
    type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("The team meets on Monday. Bring notes."));
    EXPECT_EQ(newestEntry().transformName, QStringLiteral("Summarize"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.transformPanel()->isVisible(); }, 5000));
    EXPECT_FALSE(coordinator.historyPanel()->isVisible());
}

TEST_F(TransformRoadTest, AStreamedAnswerIsShownCopiedAndRecordedWithItsLineBreaksAsSent) {
    // Each piece reaches the panel on its own (the answer goes to the panel at most every
    // 50 ms), so that a CR LF cut between two pieces arrives in two updates.
    const struct {
        const char* name;
        QStringList pieces;
        int lines; // shown
    } cases[] = {
        {"CR LF", {QStringLiteral("line1\r\nline2")}, 2},
        {"a lone CR", {QStringLiteral("one\rtwo")}, 2},
        {"a CR at the end of a piece, its LF at the start of the next",
         {QStringLiteral("one\r"), QStringLiteral("\ntwo\r"), QStringLiteral("\r\nthree")}, 4},
        {"blank CR LF lines, a line feed and a lone CR",
         {QStringLiteral("a\r\n\r\nb\n"), QStringLiteral("c\rd")}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sent = c.pieces.join(QString());
        fake().enqueue(FakeModelServer::stream(c.pieces, 150));
        openLibraryOn(QStringLiteral("Notes written on another computer."));
        press(Qt::Key_S, Qt::ControlModifier);
        TransformPanelView* view = waitForTransformPanel();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntilDone(view));
        // Shown: one line end each.
        EXPECT_EQ(view->resultEditor()->document()->blockCount(), c.lines);
        EXPECT_EQ(view->resultEditor()->toPlainText(),
                  QString(sent).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        EXPECT_EQ(view->model().result(), sent);
        // Copied and recorded by itself as sent.
        EXPECT_EQ(clipboardText(), sent);
        EXPECT_EQ(newestEntry().text, sent);
        // The pane copied whole is the same text.
        view->resultEditor()->selectAll();
        view->resultEditor()->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), sent);
        // Copy: the same text again, and the panels close.
        view->resultEditor()->moveCursor(QTextCursor::End);
        type(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), sent);
        EXPECT_EQ(newestEntry().text, sent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !coordinator.transformPanel()->isVisible(); }, 5000));
    }
}

TEST_F(TransformRoadTest, WhatTheUserTypesWhileTheAnswerStreamsIsKept) {
    fake().enqueue(FakeModelServer::stream(
        {QStringLiteral("Alpha"), QStringLiteral(" beta"), QStringLiteral("\r\ngamma"), QStringLiteral(" delta")},
        400));
    openLibraryOn(QStringLiteral("A text the model takes a while to summarize."));
    press(Qt::Key_S, Qt::ControlModifier);
    TransformPanelView* view = waitForTransformPanel();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().result().isEmpty(); }, 10000));
    ASSERT_TRUE(view->model().isGenerating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->hasFocus(); }, 5000));

    // At the start of the result, while the rest is still coming.
    type(Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("QZ"));
    settle();
    ASSERT_TRUE(view->model().isGenerating()) << "typed while the answer streams";
    EXPECT_TRUE(view->model().result().startsWith(QStringLiteral("QZAlpha")));
    ASSERT_TRUE(waitUntilDone(view));
    const QString expected = QStringLiteral("QZAlpha beta\r\ngamma delta");
    EXPECT_EQ(view->model().result(), expected);
    EXPECT_EQ(view->resultEditor()->text(), expected);
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("QZAlpha beta\ngamma delta"));
    // The keys went where the user put them, not after the pieces that came since.
    EXPECT_EQ(view->resultEditor()->textCursor().position(), 2);
    EXPECT_EQ(clipboardText(), expected);
    EXPECT_EQ(newestEntry().text, expected);
}

TEST_F(TransformRoadTest, EscapeWhileGeneratingCancelsAndKeepsThePartialText) {
    FakeModelServer::Answer stall =
        FakeModelServer::stream({QStringLiteral("Half an answer")}, 0, "\n", false);
    stall.stall = true;
    fake().enqueue(stall);
    openLibraryOn(QStringLiteral("A long report that takes the model a while to summarize."));
    const QString before = clipboardText();
    press(Qt::Key_S, Qt::ControlModifier);
    TransformPanelView* view = waitForTransformPanel();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->resultEditor()->toPlainText() == QStringLiteral("Half an answer"); }, 10000));
    ASSERT_TRUE(view->model().isGenerating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->hasFocus(); }, 5000));

    type(Qt::Key_Escape);
    EXPECT_FALSE(view->model().isGenerating());
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("Half an answer"));
    EXPECT_TRUE(coordinator.transformPanel()->isVisible());
    EXPECT_EQ(clipboardText(), before) << "a cancelled run copies nothing";
    EXPECT_FALSE(newestEntry().transformName.has_value());

    // A second Escape, with nothing running, closes the panel.
    type(Qt::Key_Escape);
    EXPECT_FALSE(coordinator.transformPanel()->isVisible());
}

TEST_F(TransformRoadTest, TranslateFromTheLibraryWithApertium) {
    AppSettings settings = harness.model->settingsStore().settings();
    settings.preferredTranslationLanguages = {QStringLiteral("es")};
    harness.model->settingsStore().setSettings(settings);
    openLibraryOn(QStringLiteral("The committee will meet again next week to review the budget."));
    const int requestsBefore = static_cast<int>(streamedRequests().size());
    press(Qt::Key_T, Qt::ControlModifier);

    TransformPanelView* view = waitForTransformPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(coordinator.transformPanel()->windowTitle(), QStringLiteral("Translate"));
    ASSERT_TRUE(waitUntilDone(view, 60000));
    ASSERT_FALSE(view->model().errorMessage().has_value()) << view->model().errorMessage()->toStdString();
    const QString spanish = view->resultEditor()->toPlainText();
    EXPECT_TRUE(spanish.contains(QStringLiteral("comité"))) << spanish.toStdString();
    EXPECT_EQ(clipboardText(), spanish);
    EXPECT_EQ(newestEntry().transformName, QStringLiteral("Translate"));
    EXPECT_EQ(streamedRequests().size(), requestsBefore) << "Apertium, not the model";

    // The source language set to the target's: the panel says so and copies nothing.
    const int entries = static_cast<int>(harness.model->clipboardStore().entries().size());
    view->model().setSourceLanguage(QStringLiteral("es"));
    ASSERT_TRUE(waitUntilDone(view));
    ASSERT_TRUE(view->model().errorMessage().has_value());
    EXPECT_EQ(view->statusLabel()->fullText(),
              QStringLiteral("Choose different source and target languages."));
    EXPECT_TRUE(view->resultEditor()->toPlainText().isEmpty());
    EXPECT_FALSE(view->copyButton()->isEnabled());
    type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), spanish);
    EXPECT_EQ(harness.model->clipboardStore().entries().size(), entries);
}

TEST_F(TransformRoadTest, AOneOffInstructionFromTheComposerRunsUnderItsName) {
    fake().enqueue(FakeModelServer::stream({QStringLiteral("Shorter text.")}));
    openLibraryOn(QStringLiteral("A text that is much longer than it needs to be for what it says."));
    press(Qt::Key_I, Qt::ControlModifier);
    LibraryActionPaletteView* palette = coordinator.palettePresenter()->paletteView();
    ASSERT_NE(palette, nullptr);
    QPlainTextEdit* field = palette->composer()->field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::keyClicks(field, QStringLiteral("Make it shorter"));
    type(Qt::Key_Return, Qt::ControlModifier);

    TransformPanelView* view = waitForTransformPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(coordinator.transformPanel()->windowTitle(), QStringLiteral("Custom instruction"));
    ASSERT_TRUE(waitUntilDone(view));
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("Shorter text."));
    EXPECT_TRUE(userPrompt(streamedRequests().last())
                    .startsWith(QStringLiteral("Transform the text according to this instruction:\nMake it "
                                               "shorter\n")));
    EXPECT_EQ(clipboardText(), QStringLiteral("Shorter text."));
    EXPECT_EQ(newestEntry().transformName, QStringLiteral("Custom instruction"));
}

TEST_F(TransformRoadTest, ACustomActionFromTheSettingsRunsItsOwnInstructions) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = QStringLiteral("Pirate voice");
    action.instructions = QStringLiteral("Rewrite like a pirate.");
    action.autoCopiesResult = true;
    AppSettings settings = harness.model->settingsStore().settings();
    settings.customActions = {action};
    harness.model->settingsStore().setSettings(settings);
    fake().enqueue(FakeModelServer::stream({QStringLiteral("Arr, the meeting be on Monday.")}));
    openLibraryOn(QStringLiteral("The meeting is on Monday."));

    // The palette lists the action; the arrow keys reach it and Return runs it.
    press(Qt::Key_K, Qt::ControlModifier);
    LibraryActionPaletteView* palette = coordinator.palettePresenter()->paletteView();
    ASSERT_NE(palette, nullptr);
    const QList<LibraryActionCommand> commands = palette->palette()->availableCommands();
    const qsizetype index = commands.indexOf(LibraryActionCommand::custom(action.id));
    ASSERT_GE(index, 0);
    for (qsizetype step = 0; step < index; ++step) {
        press(Qt::Key_Down);
    }
    ASSERT_EQ(palette->palette()->selectedCommand(), LibraryActionCommand::custom(action.id));
    press(Qt::Key_Return);

    TransformPanelView* view = waitForTransformPanel();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(coordinator.transformPanel()->windowTitle(), QStringLiteral("Pirate voice"));
    ASSERT_TRUE(waitUntilDone(view));
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("Arr, the meeting be on Monday."));
    EXPECT_TRUE(userPrompt(streamedRequests().last())
                    .startsWith(QStringLiteral(
                        "Transform the text according to this instruction:\nRewrite like a pirate.\n")));
    EXPECT_EQ(clipboardText(), QStringLiteral("Arr, the meeting be on Monday."));
    EXPECT_EQ(newestEntry().transformName, QStringLiteral("Pirate voice"));
}

TEST_F(TransformRoadTest, OnePanelServesEveryTransformAndRemembersItsFrame) {
    fake().enqueue(FakeModelServer::stream({QStringLiteral("Short.")}));
    fake().enqueue(FakeModelServer::stream({QStringLiteral("- point")}));
    openLibraryOn(QStringLiteral("A text long enough to be worth a summary and a list of points."));
    press(Qt::Key_S, Qt::ControlModifier);
    TransformPanelView* first = waitForTransformPanel();
    ASSERT_NE(first, nullptr);
    TransformPanel* panel = coordinator.transformPanel();
    EXPECT_EQ(panel->size(), TransformPanel::defaultSize);
    EXPECT_EQ(panel->minimumSize(), TransformPanelView::minimumSize);
    ASSERT_TRUE(waitUntilDone(first));

    // Moved and enlarged by the user, then closed with Escape: the frame is remembered.
    const QRect frame(QPoint(120, 90), QSize(900, 600));
    panel->setGeometry(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->geometry() == frame; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->resultEditor()->hasFocus(); }, 5000));
    type(Qt::Key_Escape);
    ASSERT_FALSE(panel->isVisible());
    EXPECT_EQ(UserDefaults::value(TransformPanel::frameName).toRect(), frame);

    // The next transform comes up in the same window, at the same place and size, under
    // its own name and with a view of its own.
    QPointer<TransformPanelView> previous(first);
    openLibrary(HistorySelectionMode::copy);
    press(Qt::Key_L, Qt::ControlModifier);
    TransformPanelView* second = waitForTransformPanel();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(coordinator.transformPanel(), panel);
    EXPECT_NE(second, first);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Bullet list"));
    EXPECT_EQ(panel->size(), frame.size());
    ASSERT_TRUE(waitUntilDone(second));
    EXPECT_EQ(second->resultEditor()->toPlainText(), QStringLiteral("- point"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return previous.isNull(); }, 5000)) << "the old view is gone";
}

} // namespace
} // namespace corvalo
