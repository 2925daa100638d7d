// The library derives the parts of the selected item in the background each time the
// selection moves; the detector must stay fast on ordinary copies and bounded on huge ones.
#include "Models/ClipboardEntryPart.h"
#include "Platform/TextDataDetector.h"

#include <benchmark/benchmark.h>

using namespace corvalo;

namespace {

QString paragraph() {
    return QStringLiteral("Hi team, the Q3 figures are at https://intranet.example.com/reports/q3?view=full. "
                          "Questions to finance@example.com or call +1 650-253-0000. Visitors: "
                          "1600 Pennsylvania Avenue NW, Washington, DC 20500. Thanks! ");
}

} // namespace

static void BM_DetectorOnParagraph(benchmark::State& state) {
    const TextDataDetector* detector = TextDataDetector::shared();
    const QString text = paragraph();
    for (auto _ : state) {
        benchmark::DoNotOptimize(detector->matches(text));
    }
}
BENCHMARK(BM_DetectorOnParagraph);

static void BM_DeriveFromLargeCopy(benchmark::State& state) {
    QString text;
    while (text.size() < state.range(0)) {
        text += paragraph();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipboardEntryPart::derive(text, std::nullopt, std::nullopt, std::nullopt));
    }
    state.SetLabel(QStringLiteral("%1 UTF-16 units").arg(text.size()).toStdString());
}
// Past 100000 units the cost stops growing: the detector sees only the first stretch.
BENCHMARK(BM_DeriveFromLargeCopy)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

static void BM_DeriveFromUnbrokenText(benchmark::State& state) {
    const QString text(static_cast<qsizetype>(state.range(0)), u'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipboardEntryPart::derive(text, std::nullopt, std::nullopt, std::nullopt));
    }
}
BENCHMARK(BM_DeriveFromUnbrokenText)->Arg(150'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
