#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/TransformPanelModel.h"
#include "OffMainThread.h"
#include "support/FakeModelServer.h"

#include <QJsonArray>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::FakeModelServer;
using corvalo::testing::waitUntil;

namespace {

struct Copy {
    QString text;
    QString transformName;
};

class TransformPanelModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ModelServer>(
            ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
        ASSERT_TRUE(waitUntil([&] { return server->probesAnswered() > 0; }));
    }

    std::unique_ptr<TransformPanelModel> panel(const QString& text, const TransformDefinition& definition,
                                               ModelServer* modelServer = nullptr) {
        ModelServer& used = modelServer ? *modelServer : *server;
        translation = std::make_unique<LocalTranslation>(&used);
        auto model = std::make_unique<TransformPanelModel>(
            text, definition,
            TransformPanelModel::Services{used,
                                          *translation,
                                          {QStringLiteral("ja"), QStringLiteral("en")},
                                          [this](const QString& copied, const QString& name) {
                                              copies.append({copied, name});
                                              return clipboardWorks;
                                          }});
        QObject::connect(model.get(), &TransformPanelModel::copyCompleted, [this] { ++completions; });
        QObject::connect(model.get(), &TransformPanelModel::closeRequested, [this] { ++closes; });
        return model;
    }

    FakeModelServer fake;
    std::unique_ptr<ModelServer> server;
    std::unique_ptr<LocalTranslation> translation;
    QList<Copy> copies;
    bool clipboardWorks = true;
    int completions = 0;
    int closes = 0;
};

} // namespace

TEST_F(TransformPanelModelTest, SummaryStreamsThenCopiesItselfOnce) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("Short"), QStringLiteral(" summary.")}, 20));
    auto model = panel(QStringLiteral("A long text to summarise."),
                       TransformDefinition::builtIn(BuiltInTransform::summarize));
    QStringList shown;
    QObject::connect(model.get(), &TransformPanelModel::resultReplaced,
                     [&] { shown.append(model->result()); });
    model->start();
    EXPECT_TRUE(model->isGenerating());
    EXPECT_EQ(model->progressText(), QStringLiteral("Summarize…"));
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    EXPECT_EQ(model->result(), QStringLiteral("Short summary."));
    EXPECT_TRUE(shown.contains(QStringLiteral("Short")));
    EXPECT_FALSE(model->errorMessage());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].text, QStringLiteral("Short summary."));
    EXPECT_EQ(copies[0].transformName, QStringLiteral("Summarize"));
    EXPECT_EQ(completions, 0); // the automatic copy leaves the panel open

    // The user edits the result and copies it: the panel is done.
    model->setResult(QStringLiteral("Edited."));
    model->copyButtonPressed();
    EXPECT_EQ(copies.last().text, QStringLiteral("Edited."));
    EXPECT_EQ(completions, 1);
}

TEST_F(TransformPanelModelTest, CancelKeepsThePartialTextAndStaleRunsChangeNothing) {
    FakeModelServer::Answer stall = FakeModelServer::stream({QStringLiteral("Partial")}, 0, "\n", false);
    stall.stall = true;
    fake.enqueue(stall);
    auto model = panel(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::bulletList));
    model->start();
    ASSERT_TRUE(waitUntil([&] { return model->result() == QStringLiteral("Partial"); }));
    EXPECT_FALSE(model->canCopy());
    model->cancelGeneration(false);
    EXPECT_FALSE(model->isGenerating());
    EXPECT_EQ(model->result(), QStringLiteral("Partial"));
    EXPECT_EQ(closes, 0);
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_FALSE(model->errorMessage());

    // A run replaced by a newer one never reaches the result or the clipboard.
    FakeModelServer::Answer slow = FakeModelServer::stream({QStringLiteral("Old answer")}, 400);
    fake.enqueue(slow);
    fake.enqueue(FakeModelServer::stream({QStringLiteral("New answer")}, 10));
    model->startFoundationTransform();
    waitUntil([&] { return fake.chatRequests().size() == 2; });
    model->startFoundationTransform();
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    waitUntil([] { return false; }, 700);
    EXPECT_EQ(model->result(), QStringLiteral("New answer"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].text, QStringLiteral("New answer"));

    // Nothing running: Escape closes.
    model->cancelGeneration(true);
    EXPECT_EQ(closes, 1);
}

TEST_F(TransformPanelModelTest, WithoutAModelServerNothingIsCopied) {
    ModelServer none(ModelServerConfiguration::make(QString()));
    for (const TransformDefinition& definition : {TransformDefinition::builtIn(BuiltInTransform::summarize),
                                                  TransformDefinition::oneOff(QStringLiteral("Shorter"))}) {
        auto model = panel(QStringLiteral("Some text"), definition, &none);
        model->start();
        ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
        ASSERT_TRUE(model->errorMessage());
        EXPECT_EQ(*model->errorMessage(),
                  localizedUnavailableMessage(FoundationModelAvailability::modelNotEnabled));
        EXPECT_FALSE(model->canRetry());
    }
    EXPECT_TRUE(copies.isEmpty());
}

TEST_F(TransformPanelModelTest, TranslateWithApertiumAndUnsupportedPairs) {
    ModelServer none(ModelServerConfiguration::make(QString()));
    auto model = panel(QStringLiteral("The committee will meet again next week to review the budget."),
                       TransformDefinition::builtIn(BuiltInTransform::translate), &none);
    model->start();
    EXPECT_EQ(model->detectedSourceLanguage(), QStringLiteral("en"));
    EXPECT_EQ(model->targetLanguage(), QStringLiteral("ja"));
    // English to Japanese is not available here: the message, and nothing copied.
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->canRetry());
    EXPECT_TRUE(copies.isEmpty());

    model->setTargetLanguage(QStringLiteral("es"));
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }, 30000));
    EXPECT_FALSE(model->errorMessage());
    EXPECT_TRUE(model->result().contains(QStringLiteral("comité"))) << model->result().toStdString();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].transformName, QStringLiteral("Translate"));

    model->setSourceLanguage(QStringLiteral("es"));
    EXPECT_EQ(*model->errorMessage(), QStringLiteral("Choose different source and target languages."));
    EXPECT_TRUE(model->result().isEmpty());
}

TEST_F(TransformPanelModelTest, FailedCopyKeepsThePanelOpenWithItsText) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("Result")}));
    auto model = panel(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::structure));
    model->start();
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    clipboardWorks = false;
    model->setResult(QStringLiteral("Hand-edited result"));
    model->copyButtonPressed();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(model->result(), QStringLiteral("Hand-edited result"));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_TRUE(model->canCopy());
    clipboardWorks = true;
    model->copyButtonPressed();
    EXPECT_EQ(completions, 1);
}

TEST_F(TransformPanelModelTest, CustomActionRunsItsOwnInstructionsAndCopiesOnlyWhenAsked) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = QStringLiteral("Pirate voice");
    action.instructions = QStringLiteral("Rewrite like a pirate.");
    action.autoCopiesResult = false;
    fake.enqueue(FakeModelServer::stream({QStringLiteral("Arr, the text.")}));
    auto model = panel(QStringLiteral("The text."), TransformDefinition::custom(action));
    model->start();
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    EXPECT_EQ(model->result(), QStringLiteral("Arr, the text."));
    EXPECT_TRUE(copies.isEmpty()); // this action does not copy by itself
    ASSERT_EQ(fake.chatRequests().size(), 1);
    const QString prompt = fake.chatRequests()
                               .first()
                               .value(QStringLiteral("messages"))
                               .toArray()[1]
                               .toObject()
                               .value(QStringLiteral("content"))
                               .toString();
    EXPECT_TRUE(prompt.startsWith(
        QStringLiteral("Transform the text according to this instruction:\nRewrite like a pirate.\n")));
    model->copyButtonPressed();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].transformName, QStringLiteral("Pirate voice"));
}

TEST_F(TransformPanelModelTest, AFailingServerIsAFailureWhateverItsAnswerSays) {
    // A stream under status 500 that ends with its end marker, as a whole answer would.
    FakeModelServer::Answer failed = FakeModelServer::stream({QStringLiteral("FROM-500 text")});
    failed.status = 500;
    fake.enqueue(failed);
    auto model = panel(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
    model->start();
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_EQ(*model->errorMessage(), QStringLiteral("The model server failed (500)."));
    EXPECT_TRUE(model->result().isEmpty());
    EXPECT_FALSE(model->wasCopiedAutomatically());
    EXPECT_TRUE(copies.isEmpty());
}

TEST_F(TransformPanelModelTest, AFailedStreamShowsEveryPieceReceivedBeforeTheFailure) {
    // Pieces come faster than the panel is updated, then the stream stops without its end.
    const QStringList pieces{QStringLiteral("Zorblat"), QStringLiteral(" Industries"),
                             QStringLiteral(" signed")};
    const FakeModelServer::Answer cut = FakeModelServer::stream(pieces, 0, "\n", false);
    for (const FakeModelServer::Answer& answer : {cut, FakeModelServer::gzipCoded(cut)}) {
        fake.enqueue(answer);
        auto model = panel(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
        model->start();
        ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
        EXPECT_EQ(model->result(), QStringLiteral("Zorblat Industries signed"));
        ASSERT_TRUE(model->errorMessage());
        EXPECT_EQ(*model->errorMessage(), QStringLiteral("The model server stopped answering."));
        EXPECT_TRUE(copies.isEmpty());
    }
}

TEST_F(TransformPanelModelTest, CancelEndsARunWaitingOnADrippingModelList) {
    FakeModelServer dripping;
    dripping.setModelListAnswer(FakeModelServer::dripped(
        R"({"object":"list","data":[{"id":"test-model","object":"model"}]})", 200, "application/json"));
    ModelServer slow(ModelServerConfiguration::make(dripping.baseUrl(), QStringLiteral("test-model")));
    auto model =
        panel(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize), &slow);
    model->start();
    ASSERT_TRUE(waitUntil([&] { return dripping.modelListRequests() >= 2; }));
    waitUntil([] { return false; }, 300);
    model->cancelGeneration(false);
    EXPECT_FALSE(model->isGenerating());
    // The request on the work thread ends too; the list would take over ten seconds.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(3000));
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_TRUE(dripping.chatRequests().isEmpty());
}

TEST(StreamedResult, TheUsersEditsStayAndTheAnswerGoesOnAtTheEnd) {
    // Steps: a snapshot of the answer received (no edit), or the user's edit.
    struct Step {
        QString answer;
        qsizetype at = -1; // an edit when not negative
        qsizetype removed = 0;
        QString added;
        QString expected;
    };
    const auto receive = [](const char* answer, const char* expected) {
        return Step{QString::fromUtf8(answer), -1, 0, QString(), QString::fromUtf8(expected)};
    };
    const auto edit = [](qsizetype at, qsizetype removed, const char* added, const char* expected) {
        return Step{QString(), at, removed, QString::fromUtf8(added), QString::fromUtf8(expected)};
    };
    const struct {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"no edit: the result is the answer, also when it takes a line back",
         {receive("Hel", "Hel"), receive("Hello\nSOURC", "Hello\nSOURC"), receive("Hello", "Hello"),
          receive("Hello\r\nworld", "Hello\r\nworld")}},
        {"typed at the start while the answer streams",
         {receive("Alpha", "Alpha"), edit(0, 0, "QZ", "QZAlpha"), receive("Alpha beta", "QZAlpha beta"),
          receive("Alpha beta gamma", "QZAlpha beta gamma")}},
        {"typed at the end: the answer goes on after it",
         {receive("Alpha", "Alpha"), edit(5, 0, "!", "Alpha!"), receive("Alpha beta", "Alpha! beta")}},
        {"a word of the answer deleted stays deleted",
         {receive("Alpha beta", "Alpha beta"), edit(0, 6, "", "beta"), receive("Alpha beta gamma", "beta gamma")}},
        {"an untouched line the answer takes back goes",
         {receive("Done\nSOURC", "Done\nSOURC"), edit(0, 0, ">", ">Done\nSOURC"), receive("Done", ">Done"),
          receive("Done\nmore", ">Done\nmore")}},
        {"an edited line the answer takes back stays",
         {receive("Done\nSOURC", "Done\nSOURC"), edit(10, 0, "QZ", "Done\nSOURCQZ"), receive("Done", "Done\nSOURCQZ"),
          receive("Done\nmore", "Done\nSOURCQZ\nmore")}},
        {"typed before the first piece", {edit(0, 0, "QZ", "QZ"), receive("Final", "QZFinal")}},
        {"the whole result replaced by the user",
         {receive("abc", "abc"), edit(0, 3, "xyz", "xyz"), receive("abc def", "xyz def")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamedResult result;
        for (const Step& step : c.steps) {
            if (step.at < 0) {
                result.receive(step.answer);
            } else {
                result.edit(step.at, step.removed, step.added);
            }
            EXPECT_EQ(result.text(), step.expected);
        }
    }
}
