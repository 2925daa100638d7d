#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "UI/Library/ActionButton.h"
#include "UI/Transform/TransformLanguagePicker.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"
#include "support/FakeModelServer.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::FakeModelServer;

namespace {

class TransformPanelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ModelServer>(
            ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
        QTRY_VERIFY_WITH_TIMEOUT(server->probesAnswered() > 0, 5000);
        // A request still streaming from the stalling fake when a test ends gives up soon,
        // so that the process can end.
        server->setStallTimeout(3000);
        translation = std::make_unique<LocalTranslation>(server.get());
    }

    TransformPanelView* show(const QString& text, const TransformDefinition& definition) {
        auto model = std::make_unique<TransformPanelModel>(
            text, definition,
            TransformPanelModel::Services{*server,
                                          *translation,
                                          {QStringLiteral("ja"), QStringLiteral("en")},
                                          [this](const QString& copied, const QString& name) {
                                              copies.append(copied + QStringLiteral(" / ") + name);
                                              return true;
                                          }});
        QObject::connect(model.get(), &TransformPanelModel::closeRequested, [this] { ++closes; });
        QObject::connect(model.get(), &TransformPanelModel::copyCompleted, [this] { ++completions; });
        auto* view = new TransformPanelView(std::move(model));
        panel.setView(view);
        panel.resize(TransformPanel::defaultSize);
        panel.show();
        panel.activateWindow();
        view->resultEditor()->setFocus();
        return view;
    }

    FakeModelServer fake;
    std::unique_ptr<ModelServer> server;
    std::unique_ptr<LocalTranslation> translation;
    TransformPanel panel;
    QStringList copies;
    int closes = 0;
    int completions = 0;
};

} // namespace

TEST_F(TransformPanelViewTest, SummaryStreamsIntoTheResultPaneAndIsReady) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("First"), QStringLiteral(" line")}, 30));
    TransformPanelView* view =
        show(QStringLiteral("Source text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
    EXPECT_TRUE(view->cancelButton()->isVisible());
    EXPECT_FALSE(view->copyButton()->isEnabled());
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Summarize…"));
    ASSERT_NE(view->outputPicker(), nullptr);
    EXPECT_EQ(view->sourcePicker(), nullptr);
    EXPECT_TRUE(view->outputPicker()->popUp()->itemText(0).startsWith(QStringLiteral("Display language · ")));
    EXPECT_EQ(view->outputPicker()->popUp()->count(), 16);

    QTRY_VERIFY_WITH_TIMEOUT(!view->model().isGenerating(), 5000);
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("First line"));
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Ready · copied"));
    EXPECT_FALSE(view->cancelButton()->isVisible());
    EXPECT_TRUE(view->copyButton()->isEnabled());
    EXPECT_EQ(copies, QStringList{QStringLiteral("First line / Summarize")});

    // An edit then Ctrl+C (nothing selected): the edited text is copied, the panel is done.
    view->resultEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->resultEditor(), QStringLiteral("!"));
    QTest::keyClick(view->resultEditor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies.last(), QStringLiteral("First line! / Summarize"));
    EXPECT_EQ(completions, 1);
}

TEST_F(TransformPanelViewTest, EscapeCancelsARunThenClosesThePanel) {
    FakeModelServer::Answer stall = FakeModelServer::stream({QStringLiteral("Partial")}, 0, "\n", false);
    stall.stall = true;
    fake.enqueue(stall);
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::oneOff(QStringLiteral("Shorter")));
    QTRY_COMPARE_WITH_TIMEOUT(view->resultEditor()->toPlainText(), QStringLiteral("Partial"), 5000);
    EXPECT_FALSE(view->copyButton()->isEnabled());
    QTest::keyClick(view->resultEditor(), Qt::Key_Escape);
    EXPECT_FALSE(view->model().isGenerating());
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("Partial"));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(view->copyButton()->isEnabled());
    QTest::keyClick(view->resultEditor(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(copies.isEmpty());
    // The cancelled request really ends, while the server it talks to is still there.
    QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 10000);
}

TEST_F(TransformPanelViewTest, TranslateShowsPickersAndFailsClearlyForMissingPairs) {
    TransformPanelView* view =
        show(QStringLiteral("The committee will meet again next week to review the budget."),
             TransformDefinition::builtIn(BuiltInTransform::translate));
    ASSERT_NE(view->sourcePicker(), nullptr);
    EXPECT_EQ(view->outputPicker(), nullptr);
    EXPECT_EQ(view->sourcePicker()->popUp()->itemText(0), QStringLiteral("Auto · English"));
    EXPECT_EQ(view->sourcePicker()->popUp()->itemData(0).toString(), QString());
    EXPECT_EQ(view->targetPicker()->popUp()->count(), 15);
    EXPECT_EQ(view->targetPicker()->selection(), QStringLiteral("ja"));

    // English to Japanese: neither Apertium nor this model has it.
    QTRY_VERIFY_WITH_TIMEOUT(view->model().errorMessage().has_value(), 5000);
    EXPECT_TRUE(view->retryButton()->isVisible());
    EXPECT_TRUE(copies.isEmpty());

    // Choosing Spanish translates with Apertium.
    QComboBox* target = view->targetPicker()->popUp();
    const int spanish = target->findData(QStringLiteral("es"));
    target->setCurrentIndex(spanish);
    Q_EMIT target->activated(spanish);
    QTRY_VERIFY_WITH_TIMEOUT(!view->model().isGenerating() && !view->model().result().isEmpty(), 30000);
    EXPECT_TRUE(view->resultEditor()->toPlainText().contains(QStringLiteral("comité")));
    EXPECT_FALSE(view->retryButton()->isVisible());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().endsWith(QStringLiteral(" / Translate")));
}
