// Transforms run from the library on a computer without a model server: the model's
// transforms say how to enable it and copy nothing; translation with Apertium still works.
#include "LibraryPanelFixture.h"

#include "Intelligence/ModelAvailability.h"
#include "Intelligence/ModelServer.h"
#include "Platform/X11Display.h"
#include "Platform/X11KeyboardFocusTaker.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/LibraryPalettePresenter.h"
#include "UI/Palette/LibraryActionPaletteView.h"
#include "UI/Palette/LibraryInstructionComposerView.h"
#include "UI/Transform/LineLimitedLabel.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// No model server is named before the program first looks for one.
class NoModelServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qunsetenv("CORVALO_MODEL_URL");
        qunsetenv("CORVALO_MODEL");
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new NoModelServerEnvironment);

class TransformRoadWithoutModelServerTest : public testing::LibraryPanelFixture {
protected:
    void SetUp() override {
        LibraryPanelFixture::SetUp();
        // As in the program: a window the user's key brings back takes the keyboard through
        // the window manager, as the user's own action.
        coordinator.setKeyboardFocusTaking(&focusTaker);
    }
    void TearDown() override {
        if (TransformPanel* panel = coordinator.transformPanel()) {
            panel->hide();
        }
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 20000));
    }
    TransformPanelView* transformView() {
        TransformPanel* panel = coordinator.transformPanel();
        return panel != nullptr && panel->isVisible() ? panel->view() : nullptr;
    }
    TransformPanelView* runFromTheLibrary(const std::function<void()>& keys) {
        openLibrary(HistorySelectionMode::copy);
        keys();
        EXPECT_TRUE(QTest::qWaitFor([&] { return transformView() != nullptr; }, 30000));
        TransformPanelView* view = transformView();
        if (view != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 60000));
        }
        return view;
    }

    X11KeyboardFocusTaker focusTaker{x11::displayName().value_or(QByteArray())};
};

// Every core of the machine kept busy while it lives.
class BusyCores {
public:
    BusyCores() {
        for (unsigned core = 0; core < std::max(2U, std::thread::hardware_concurrency()); ++core) {
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

TEST_F(TransformRoadWithoutModelServerTest, ModelTransformsSayHowToEnableTheModelAndCopyNothing) {
    ASSERT_EQ(ModelServer::shared().availability(), FoundationModelAvailability::modelNotEnabled);
    harness.copyFromAnotherApplication(QStringLiteral("The meeting moved to Tuesday at ten."));
    const QString notEnabled = localizedUnavailableMessage(FoundationModelAvailability::modelNotEnabled);
    const QList<std::pair<const char*, std::function<void()>>> roads{
        {"Summarize", [&] { press(Qt::Key_S, Qt::ControlModifier); }},
        {"Business e-mail", [&] { press(Qt::Key_M, Qt::ControlModifier); }},
        {"Bullet list", [&] { press(Qt::Key_L, Qt::ControlModifier); }},
        {"Structure", [&] { press(Qt::Key_R, Qt::ControlModifier); }},
        {"one-off instruction",
         [&] {
             press(Qt::Key_I, Qt::ControlModifier);
             LibraryActionPaletteView* palette = coordinator.palettePresenter()->paletteView();
             ASSERT_NE(palette, nullptr);
             QPlainTextEdit* field = palette->composer()->field();
             ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
             QTest::keyClicks(field, QStringLiteral("Make it formal"));
             press(field, Qt::Key_Return, Qt::ControlModifier);
         }},
    };
    for (const auto& [what, keys] : roads) {
        TransformPanelView* view = runFromTheLibrary(keys);
        ASSERT_NE(view, nullptr) << what;
        ASSERT_TRUE(view->model().errorMessage().has_value()) << what;
        EXPECT_EQ(view->statusLabel()->fullText(), notEnabled) << what;
        EXPECT_TRUE(view->resultEditor()->toPlainText().isEmpty()) << what;
        EXPECT_FALSE(view->copyButton()->isEnabled()) << what;
        EXPECT_EQ(clipboardText(), QStringLiteral("The meeting moved to Tuesday at ten.")) << what;
        EXPECT_EQ(harness.model->clipboardStore().entries().size(), 1) << what;
        // Escape closes the panel; the library takes the keys again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->hasFocus(); }, 5000)) << what;
        press(view->resultEditor(), Qt::Key_Escape);
        EXPECT_FALSE(coordinator.transformPanel()->isVisible()) << what;
        EXPECT_TRUE(QTest::qWaitFor([&] { return searchField()->hasFocus(); }, 5000)) << what;
    }
}

TEST_F(TransformRoadWithoutModelServerTest, TheLibraryTakesTheKeysBackEachTimeThePanelClosesOnABusyMachine) {
    harness.copyFromAnotherApplication(QStringLiteral("The meeting moved to Tuesday at ten."));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return harness.model->clipboardStore().entries().size() == 1; }, 20000));
    const BusyCores busy;
    for (int round = 1; round <= 20; ++round) {
        TransformPanelView* view = runFromTheLibrary([&] { press(Qt::Key_S, Qt::ControlModifier); });
        ASSERT_NE(view, nullptr) << "round " << round;
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->hasFocus(); }, 20000))
            << "round " << round;
        press(view->resultEditor(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return searchField()->hasFocus(); }, 20000))
            << "round " << round << ": the library's search field has the keys again";
    }
}

TEST_F(TransformRoadWithoutModelServerTest, TranslationWithApertiumStillWorks) {
    AppSettings settings = harness.model->settingsStore().settings();
    settings.preferredTranslationLanguages = {QStringLiteral("es")};
    harness.model->settingsStore().setSettings(settings);
    harness.copyFromAnotherApplication(QStringLiteral("The committee will meet again next week."));
    TransformPanelView* view = runFromTheLibrary([&] { press(Qt::Key_T, Qt::ControlModifier); });
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->model().errorMessage().has_value()) << view->model().errorMessage()->toStdString();
    const QString spanish = view->resultEditor()->toPlainText();
    EXPECT_TRUE(spanish.contains(QStringLiteral("comité"))) << spanish.toStdString();
    EXPECT_EQ(clipboardText(), spanish);
    EXPECT_EQ(harness.model->clipboardStore().entries().first().transformName, QStringLiteral("Translate"));
}

} // namespace
} // namespace corvalo
