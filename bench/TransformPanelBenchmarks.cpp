// A long answer streamed into the transform panel must never hold the main thread up:
// 2 MB of text without a line break, arriving in 4 KB pieces from the loopback model
// server, while the panel stays ready for keys. The figure that counts is the longest
// stretch the main thread spends without coming back to its event loop (under 50 ms).
// Typing in a result of 3 M characters costs the main thread under 16 ms a key.
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"
#include "WidgetBenchmarkMain.h"
#include "support/FakeModelServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace corvalo;
using corvalo::testing::FakeModelServer;

namespace {

constexpr qsizetype answerSize = 2 * 1024 * 1024;
constexpr qsizetype pieceSize = 4 * 1024;

template <typename Condition> bool serveEventsUntil(Condition condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

QStringList answerPieces() {
    // Words and spaces, no line break: one paragraph the pane wraps.
    QString piece;
    while (piece.size() < pieceSize) {
        piece += QStringLiteral("lorem ipsum ");
    }
    piece.truncate(pieceSize);
    return QStringList(answerSize / pieceSize, piece);
}

bool serverAnswers(ModelServer& server, benchmark::State& state) {
    if (!serveEventsUntil([&] { return server.probesAnswered() > 0; }, 5000)) {
        state.SkipWithError("the model server did not answer");
        return false;
    }
    return true;
}

// The panel with a one-off transform, its run started, on screen.
TransformPanelView* showOneOffTransform(TransformPanel& panel, ModelServer& server,
                                        LocalTranslation& translation) {
    auto model = std::make_unique<TransformPanelModel>(
        QStringLiteral("Write it out."), TransformDefinition::oneOff(QStringLiteral("Write it out")),
        TransformPanelModel::Services{server, translation, {}, {}});
    auto* view = new TransformPanelView(std::move(model));
    panel.setView(view);
    panel.resize(TransformPanel::defaultSize);
    panel.show();
    return view;
}

void BM_StreamALongLineIntoThePanel(benchmark::State& state) {
    FakeModelServer fake;
    ModelServer server(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
    if (!serverAnswers(server, state)) {
        return;
    }
    LocalTranslation translation(&server);
    const QStringList pieces = answerPieces();
    double longestMs = 0;
    for (auto _ : state) {
        fake.enqueue(FakeModelServer::stream(pieces));
        TransformPanel panel;
        TransformPanelView* view = showOneOffTransform(panel, server, translation);

        // A heartbeat on the main thread: the longest gap between beats is the longest block.
        QElapsedTimer sinceBeat;
        sinceBeat.start();
        qint64 longest = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceBeat.elapsed());
            sinceBeat.restart();
        });
        beat.start();
        const bool finished = serveEventsUntil(
            [&] {
                return !view->model().isGenerating() &&
                       view->resultEditor()->document()->characterCount() > 1;
            },
            120000);
        serveEventsUntil([] { return false; }, 100); // the last layout and paint
        longest = std::max(longest, sinceBeat.elapsed());
        beat.stop();
        if (!finished || view->model().result().size() != answerSize ||
            view->resultEditor()->text().size() != answerSize) {
            state.SkipWithError("the answer did not arrive whole");
            return;
        }
        longestMs = std::max(longestMs, static_cast<double>(longest));
    }
    QThreadPool::globalInstance()->waitForDone();
    state.counters["longest_block_ms"] = longestMs;
}

// One key typed in the middle of a result of 3,000,009 characters, and the layout and
// painting it brings: the main thread's time per key, and the longest.
void BM_TypeInALongResult(benchmark::State& state) {
    FakeModelServer fake;
    ModelServer server(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
    if (!serverAnswers(server, state)) {
        return;
    }
    LocalTranslation translation(&server);
    TransformPanel panel;
    TransformPanelView* view = showOneOffTransform(panel, server, translation);
    serveEventsUntil([&] { return !view->model().isGenerating(); }, 5000);
    // A finished run's result of 3,000,009 characters: long lines of words, a short last line.
    constexpr qsizetype resultSize = 3000009;
    const QString result = QStringLiteral("lorem ipsum ").repeated(250000) + QStringLiteral("\nthe end\n");
    view->model().setResult(result);
    Q_EMIT view->model().resultReplaced();
    LongLineTextEdit* editor = view->resultEditor();
    serveEventsUntil([] { return false; }, 200);
    if (view->model().result().size() != resultSize || editor->text().size() != resultSize) {
        state.SkipWithError("the result is not in the panel");
        return;
    }
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);

    double longestMs = 0;
    int typed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(editor, Qt::Key_A);
        QCoreApplication::processEvents(); // the layout and painting of the key
        longestMs = std::max(longestMs, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        ++typed;
    }
    if (view->model().result().size() != resultSize + typed) {
        state.SkipWithError("the keys did not reach the result");
    }
    state.counters["longest_key_ms"] = longestMs;
}

} // namespace

BENCHMARK(BM_StreamALongLineIntoThePanel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeInALongResult)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv) {
    return corvalo::bench::runWidgetBenchmarks(argc, argv);
}
