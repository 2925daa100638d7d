// Text recognition whose module is not where the program looks for it (an installed
// tree copied without its lib folder): the library's detail pane, the copy of recognised
// text and the OCR capture say that recognition is not available, with the module's path
// and the loader's reason, for as long as it is so; once the module is there, the next
// recognition works without a restart and the images left unread are read.
#include "FakeScreenSelection.h"
#include "LibraryPanelFixture.h"

#include "Capture/FrozenScreens.h"
#include "Platform/OnDemandTextRecognizer.h"
#include "Platform/PNGEncoding.h"
#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailTextItem.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/ToastPanel.h"
#include "support/RecognitionImages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace corvalo {
namespace {

using testing::FakeScreenSelection;
using testing::screenFont;
using testing::textImage;

constexpr int recognitionTimeout = 30000;

// Points the program's recognizer at a module path in a temporary folder, where nothing
// is until `installModule()`; a base class, so that it is in place before the model is made.
class ModuleElsewhere {
protected:
    ModuleElsewhere() : m_realModule(OnDemandTextRecognizer::defaultModulePath()) {
        EXPECT_TRUE(QFileInfo::exists(m_realModule)) << m_realModule.toStdString();
        OnDemandTextRecognizer::setDefaultModulePathForTesting(modulePath);
    }
    ~ModuleElsewhere() { OnDemandTextRecognizer::setDefaultModulePathForTesting(std::nullopt); }

    void installModule() {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(modulePath).absolutePath()));
        ASSERT_TRUE(QFile::link(m_realModule, modulePath));
    }

    QTemporaryDir m_folder;
    const QString modulePath = m_folder.filePath(QStringLiteral("lib/corvalo/corvalo_text_recognition.so"));
    // What the loader says of a file that is not there, in this system's words.
    const QString missingReason = QString::fromLocal8Bit(std::strerror(ENOENT));

private:
    QString m_realModule;
};

QString withoutSpaces(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// How many times the module failed to load since the test began, as the log says.
std::atomic<int>& failedLoadCount() {
    static std::atomic<int> count{0};
    return count;
}
int failedLoads() {
    return failedLoadCount().load();
}
QtMessageHandler previousHandler = nullptr;
void countFailedLoads(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("recognition module could not be loaded"))) {
        ++failedLoadCount();
    }
    previousHandler(type, context, message);
}

class RecognitionUnavailable : public ModuleElsewhere, public testing::LibraryPanelFixture {
protected:
    void SetUp() override {
        failedLoadCount() = 0;
        previousHandler = qInstallMessageHandler(&countFailedLoads);
        LibraryPanelFixture::SetUp();
        harness.model->setScreenSelection(&selection);
        harness.model->start();
    }
    void TearDown() override {
        // The selection goes before the model stops.
        harness.model->setScreenSelection(nullptr);
        qInstallMessageHandler(previousHandler);
    }

    const std::optional<OCRError>& unavailable() {
        return harness.model->recognition().ocrService().availability().unavailable();
    }

    QUuid copyImage(const QString& line) {
        const QImage image = textImage({line}, screenFont(22), 520, 80);
        harness.pasteboard.simulateCopy({{QStringLiteral("public.png"), encodedPNG(image).value()}});
        harness.model->clipboardController().poll();
        EXPECT_FALSE(harness.model->clipboardStore().entries().isEmpty());
        return harness.model->clipboardStore().entries().first().id;
    }
    std::optional<QString> recognizedText(const QUuid& id) {
        for (const ClipboardEntry& entry : harness.model->clipboardStore().entries()) {
            if (entry.id == id) {
                return entry.recognizedText;
            }
        }
        return std::nullopt;
    }

    RecognizedTextBlockView* shownRecognition() {
        return view()->detailFrame()->clipboardView()->recognizedText();
    }
    // What the library's pane says of the selected image's text.
    QString paneNote() {
        RecognizedTextBlockView* block = shownRecognition();
        return block->noteLabel()->isVisibleTo(block) ? block->noteLabel()->fullText() : QString();
    }
    QString paneReason() {
        RecognizedTextBlockView* block = shownRecognition();
        return block->reasonLabel()->isVisibleTo(block) ? block->reasonLabel()->fullText() : QString();
    }

    // The toast up now, as the user sees it (cut to its line limit), with its style;
    // without white space, since a line may end at a space or inside the path.
    std::optional<std::pair<QString, ToastPresentationStyle>> toast() {
        const ToastPanel* panel = coordinator.toastPanel();
        if (panel == nullptr || !panel->isVisible()) {
            return std::nullopt;
        }
        return std::pair(withoutSpaces(panel->shownText()), panel->style());
    }

    // An OCR capture of an area showing `line`; the frozen screen is the test's own.
    void captureText(const QString& line) {
        const QImage image = textImage({line}, screenFont(22), 520, 80);
        auto screens = std::make_shared<FrozenScreens>(
            QList<FrozenScreens::Display>{{CaptureDisplay{0, image.rect(), 1.0}, image}});
        harness.model->beginCapture(CaptureMode::ocr);
        selection.end(ScreenSelectionResult{image.rect(), screens});
    }

    // The headline, then the sentence with the path and the reason.
    QString unavailableMessage() const {
        return QStringLiteral("Text recognition is not available\nThe recognition module could not be "
                              "loaded: %1: %2")
            .arg(modulePath, missingReason);
    }
    QString shownUnavailableMessage() const { return withoutSpaces(unavailableMessage()); }

    FakeScreenSelection selection;
};

TEST_F(RecognitionUnavailable, ThePaneTheCopyAndTheCaptureSayWhyUntilTheModuleIsThere) {
    const QUuid first = copyImage(QStringLiteral("Quarterly report draft"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unavailable().has_value(); }, recognitionTimeout));
    EXPECT_EQ(unavailable()->code, OCRError::Code::engineUnavailable);
    EXPECT_EQ(unavailable()->detail, modulePath + QStringLiteral(": ") + missingReason);
    EXPECT_FALSE(recognizedText(first)) << "nothing was read, so nothing is stored";

    // The pane names the path and the reason, never "Reading text…".
    openLibrary(HistorySelectionMode::copy);
    EXPECT_EQ(paneNote(), QStringLiteral("Text recognition is not available"));
    EXPECT_EQ(
        paneReason(),
        QStringLiteral("The recognition module could not be loaded: %1: %2").arg(modulePath, missingReason));

    // Ctrl+O says why there is nothing to copy, in full, in the toast that names values.
    press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(toast());
    EXPECT_EQ(toast()->first.toStdString(), shownUnavailableMessage().toStdString());
    EXPECT_EQ(toast()->second, ToastPresentationStyle::extended);
    EXPECT_EQ(clipboardText(), QString()) << "nothing was copied";

    // It lasts: another image fails the same way, and the pane of each still says why.
    const QUuid second = copyImage(QStringLiteral("Second page of notes"));
    ASSERT_TRUE(QTest::qWaitFor([] { return failedLoads() >= 2; }, recognitionTimeout));
    settle();
    EXPECT_EQ(paneNote(), QStringLiteral("Text recognition is not available"));
    coordinator.dismissHistoryAndRestoreFocus();
    openLibrary(HistorySelectionMode::copy);
    ASSERT_TRUE(view()->detailFrame()->item());
    EXPECT_EQ(view()->detailFrame()->item()->id(), second);
    EXPECT_EQ(paneNote(), QStringLiteral("Text recognition is not available"));
    EXPECT_TRUE(paneReason().contains(modulePath)) << paneReason().toStdString();
    EXPECT_FALSE(recognizedText(second));
    coordinator.dismissHistoryAndRestoreFocus();
    settle();

    // The OCR capture says it too, in full, each time it is tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const ToastPanel* before = coordinator.toastPanel();
        captureText(QStringLiteral("Invoice 42"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.toastPanel() != before && toast(); },
                                    recognitionTimeout));
        EXPECT_EQ(toast()->first.toStdString(), shownUnavailableMessage().toStdString());
        EXPECT_EQ(toast()->second, ToastPresentationStyle::extended);
        EXPECT_EQ(harness.model->lastErrorMessage(), unavailableMessage());
    }
    EXPECT_EQ(clipboardText(), QString());

    // The module is put back: the next capture reads and copies without a restart, and
    // the images left unread are read.
    installModule();
    captureText(QStringLiteral("Invoice 42"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clipboardText() == QStringLiteral("Invoice 42"); }, recognitionTimeout));
    EXPECT_FALSE(unavailable());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recognizedText(first) && recognizedText(second); }, recognitionTimeout));
    EXPECT_EQ(*recognizedText(first), QStringLiteral("Quarterly report draft"));
    EXPECT_EQ(*recognizedText(second), QStringLiteral("Second page of notes"));

    // The pane shows the text, and Ctrl+O copies it. The capture's text is the newest
    // item; the second image is next.
    openLibrary(HistorySelectionMode::copy);
    press(Qt::Key_Down);
    ASSERT_TRUE(view()->detailFrame()->item());
    ASSERT_EQ(view()->detailFrame()->item()->id(), second);
    RecognizedTextBlockView* block = shownRecognition();
    EXPECT_TRUE(block->textView()->isVisibleTo(block));
    EXPECT_FALSE(block->reasonLabel()->isVisibleTo(block));
    EXPECT_EQ(block->textView()->text(), QStringLiteral("Second page of notes"));
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("Second page of notes"));
}

} // namespace
} // namespace corvalo
