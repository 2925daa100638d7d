// A long answer streamed into the transform panel must never hold the main thread up:
// 2 MB of text without a line break, arriving in 4 KB pieces from the loopback model
// server, while the panel stays ready for keys. The figure that counts is the longest
// stretch the main thread spends without coming back to its event loop (under 50 ms).
//
// A server that floods the panel must cost neither memory nor the main thread: valid
// 64-character events sent as fast as the program takes them until the answer passes its
// size limit (the process's peak RSS stays under 400 MB), and 200,000 one-character events
// (the main thread's CPU time stays a small share of the stream's time). The flooding
// server runs on a thread of its own, so the main thread's figures are the panel's.
//
// Typing in a result of 3 M characters costs the main thread under 16 ms a key.
//
// A burst of 36 keys typed as a 2 MB answer has just arrived, while the pane is still
// showing it a stretch at a time: the longest stretch the main thread spends away from its
// event loop, the burst and the pane's catching up included, stays under 50 ms. The
// answer is one line of words, or lines ending in CR LF.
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
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include <sys/resource.h>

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

// The model server's client for the fake, once its first probe has answered.
std::unique_ptr<ModelServer> readyServer(const QString& baseUrl, benchmark::State& state) {
    auto server =
        std::make_unique<ModelServer>(ModelServerConfiguration::make(baseUrl, QStringLiteral("test-model")));
    if (!serveEventsUntil([&] { return server->probesAnswered() > 0; }, 5000)) {
        state.SkipWithError("the model server did not answer");
        return nullptr;
    }
    return server;
}

// The transform panel on screen, running a one-off instruction on the model server.
struct PanelOnScreen {
    PanelOnScreen(ModelServer& server, LocalTranslation& translation) {
        auto model = std::make_unique<TransformPanelModel>(
            QStringLiteral("Write it out."), TransformDefinition::oneOff(QStringLiteral("Write it out")),
            TransformPanelModel::Services{server, translation, {}, {}});
        view = new TransformPanelView(std::move(model));
        panel.setView(view);
        panel.resize(TransformPanel::defaultSize);
        panel.show();
    }

    TransformPanel panel;
    TransformPanelView* view = nullptr;
};

// The fake model server on a thread of its own, serving its answers from there.
class ServerThread {
public:
    ServerThread() {
        std::promise<FakeModelServer*> started;
        auto server = started.get_future();
        m_thread.reset(QThread::create([this, &started] {
            FakeModelServer fake;
            QEventLoop loop;
            m_loop = &loop;
            started.set_value(&fake);
            loop.exec();
        }));
        m_thread->start();
        m_fake = server.get();
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }
    QString baseUrl() const { return m_fake->baseUrl(); }
    void enqueue(const FakeModelServer::Answer& answer) {
        QMetaObject::invokeMethod(
            m_fake, [fake = m_fake, answer] { fake->enqueue(answer); }, Qt::BlockingQueuedConnection);
    }

private:
    std::unique_ptr<QThread> m_thread;
    QEventLoop* m_loop = nullptr;
    FakeModelServer* m_fake = nullptr;
};

void BM_StreamALongLineIntoThePanel(benchmark::State& state) {
    // The server on a thread of its own: the main thread's figures are the panel's.
    ServerThread fake;
    const auto server = readyServer(fake.baseUrl(), state);
    if (!server) {
        return;
    }
    LocalTranslation translation(server.get());
    const QStringList pieces = answerPieces();
    double longestMs = 0;
    for (auto _ : state) {
        fake.enqueue(FakeModelServer::stream(pieces));
        PanelOnScreen shown(*server, translation);
        TransformPanelView* view = shown.view;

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
                return !view->model().isGenerating() && view->resultEditor()->text().size() == answerSize;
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

// From /proc/self/status, in KiB.
qint64 statusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoll(line.substr(field.size() + 1));
        }
    }
    return -1;
}

double mainThreadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0 +
           usage.ru_stime.tv_usec / 1000.0;
}

struct FloodRun {
    bool ended = false;
    QString error;
    qint64 wallMs = 0;
    double mainThreadMs = 0;
    int updates = 0;
};

// Runs the next answer of the server in a panel on screen until the run ends.
FloodRun runFloodInPanel(ModelServer& server, LocalTranslation& translation) {
    PanelOnScreen shown(server, translation);
    TransformPanelView* view = shown.view;
    FloodRun run;
    QObject::connect(&view->model(), &TransformPanelModel::resultReplaced, [&run] { ++run.updates; });
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = mainThreadCpuMs();
    // The main thread waits in its event loop as the program's does, never spinning.
    QEventLoop loop;
    QObject::connect(&view->model(), &TransformPanelModel::changed, &loop, [&] {
        if (!view->model().isGenerating()) {
            loop.quit();
        }
    });
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    run.ended = !view->model().isGenerating();
    run.mainThreadMs = mainThreadCpuMs() - cpuBefore;
    run.wallMs = wall.elapsed();
    run.error = view->model().errorMessage().value_or(QString());
    return run;
}

// Runs the flood the answer gives in the panel, then records what the run cost.
void benchmarkFlood(benchmark::State& state, const FakeModelServer::Answer& flood,
                    const QString& expectedError) {
    ServerThread fake;
    const auto server = readyServer(fake.baseUrl(), state);
    if (!server) {
        return;
    }
    LocalTranslation translation(server.get());
    for (auto _ : state) {
        const qint64 rssBefore = statusKib("VmRSS");
        // Peak figures from here on.
        std::ofstream("/proc/self/clear_refs") << "5";
        fake.enqueue(flood);
        const FloodRun run = runFloodInPanel(*server, translation);
        if (!run.ended || run.error != expectedError) {
            state.SkipWithError("the flood did not end as it should");
            return;
        }
        state.counters["rss_before_mib"] = rssBefore / 1024.0;
        state.counters["peak_rss_mib"] = statusKib("VmHWM") / 1024.0;
        state.counters["stream_ms"] = static_cast<double>(run.wallMs);
        state.counters["main_thread_cpu_ms"] = run.mainThreadMs;
        state.counters["main_thread_cpu_share"] = run.mainThreadMs / std::max<qint64>(run.wallMs, 1);
        state.counters["updates"] = run.updates;
    }
    QThreadPool::globalInstance()->waitForDone();
}

void BM_FloodOfValidEventsIntoThePanel(benchmark::State& state) {
    FakeModelServer::Answer flood;
    flood.endless = FakeModelServer::event(FakeModelServer::chunk(QString(64, QLatin1Char('a'))));
    benchmarkFlood(state, flood, QStringLiteral("The model server's answer was too long."));
}

void BM_FloodOfTinyEventsIntoThePanel(benchmark::State& state) {
    constexpr int events = 200'000;
    FakeModelServer::Answer flood;
    QByteArray body = FakeModelServer::event(FakeModelServer::chunk(QStringLiteral("a"))).repeated(events);
    body += FakeModelServer::event("[DONE]");
    flood.pieces.append({body, 0});
    benchmarkFlood(state, flood, QString());
}

void BM_TypeInALongResult(benchmark::State& state) {
    FakeModelServer fake;
    const auto server = readyServer(fake.baseUrl(), state);
    if (!server) {
        return;
    }
    LocalTranslation translation(server.get());
    PanelOnScreen shown(*server, translation);
    TransformPanelView* view = shown.view;
    serveEventsUntil([&] { return !view->model().isGenerating(); }, 5000);
    // A finished run's result of 3,000,009 characters: long lines of words, a short last line.
    constexpr qsizetype resultSize = 3000009;
    const QString result = QStringLiteral("lorem ipsum ").repeated(250000) + QStringLiteral("\nthe end\n");
    view->model().setResult(result);
    Q_EMIT view->model().resultReplaced();
    LongLineTextEdit* editor = view->resultEditor();
    // The pane shows a long result a stretch per turn: typing starts once it is all shown.
    serveEventsUntil([&] { return editor->text().size() == resultSize; }, 30000);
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

// The longest interval between two turns of the main thread's event loop, measured by a
// timer that asks for every turn: in wall time, and in the main thread's CPU time (what a
// loaded machine does not stretch).
class LongestTurn {
public:
    LongestTurn() {
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const double cpu = mainThreadCpuMs();
            if (m_since.isValid()) {
                m_longestMs = std::max(m_longestMs, static_cast<double>(m_since.nsecsElapsed()) / 1e6);
                m_longestCpuMs = std::max(m_longestCpuMs, cpu - m_cpuSince);
            }
            m_since.start();
            m_cpuSince = cpu;
        });
        m_ticks.start();
    }
    double longestMs() const { return m_longestMs; }
    double longestCpuMs() const { return m_longestCpuMs; }

private:
    QTimer m_ticks;
    QElapsedTimer m_since;
    double m_cpuSince = 0;
    double m_longestMs = 0;
    double m_longestCpuMs = 0;
};

void BM_KeyBurstWhileALongAnswerIsShown(benchmark::State& state) {
    FakeModelServer fake;
    const auto server = readyServer(fake.baseUrl(), state);
    if (!server) {
        return;
    }
    LocalTranslation translation(server.get());
    const QString answer = state.range(0) == 0
                               ? answerPieces().join(QString())
                               : (QStringLiteral("lorem ipsum dolor sit amet ").repeated(3) +
                                  QStringLiteral("consectetur\r\n"))
                                     .repeated(answerSize / 94);
    constexpr int burst = 36;
    double longestMs = 0;
    double longestCpuMs = 0;
    double burstMs = 0;
    double burstCpuMs = 0;
    for (auto _ : state) {
        PanelOnScreen shown(*server, translation);
        TransformPanelView* view = shown.view;
        serveEventsUntil([&] { return !view->model().isGenerating(); }, 5000);
        LongLineTextEdit* editor = view->resultEditor();
        editor->setFocus();
        // The panel's first layout and painting are not the answer's.
        serveEventsUntil([] { return false; }, 300);
        // The answer arrives whole, as the last update of a fast stream does; the keys come
        // in one turn of the event loop, as a burst of key presses read from the display does.
        view->model().setResult(answer);
        Q_EMIT view->model().resultReplaced();
        LongestTurn turns;
        // A turn is timed from the tick before it: the burst comes after the first tick.
        QCoreApplication::processEvents();
        QElapsedTimer burstTimer;
        QTimer::singleShot(0, editor, [&] {
            burstTimer.start();
            const double cpuBefore = mainThreadCpuMs();
            for (int key = 0; key < burst; ++key) {
                QTest::keyClick(editor, Qt::Key(Qt::Key_A + key % 26));
            }
            burstMs = std::max(burstMs, static_cast<double>(burstTimer.nsecsElapsed()) / 1e6);
            burstCpuMs = std::max(burstCpuMs, mainThreadCpuMs() - cpuBefore);
        });
        const bool shownWhole = serveEventsUntil(
            [&] { return burstTimer.isValid() && editor->text().size() == answer.size() + burst; }, 60000);
        longestMs = std::max(longestMs, turns.longestMs());
        longestCpuMs = std::max(longestCpuMs, turns.longestCpuMs());
        if (!shownWhole || view->model().result() != editor->text()) {
            state.SkipWithError("the keys or the answer did not reach the pane");
            return;
        }
    }
    state.counters["longest_turn_ms"] = longestMs;
    state.counters["longest_turn_cpu_ms"] = longestCpuMs;
    state.counters["burst_ms"] = burstMs;
    state.counters["burst_cpu_ms"] = burstCpuMs;
}

} // namespace

BENCHMARK(BM_KeyBurstWhileALongAnswerIsShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloodOfValidEventsIntoThePanel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FloodOfTinyEventsIntoThePanel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamALongLineIntoThePanel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeInALongResult)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv) {
    return corvalo::bench::runWidgetBenchmarks(argc, argv);
}
