// Text lookups and normalisers run for every row the library shows and every
// record it loads, so they must stay cheap.
#include "Models/ItemRules.h"
#include "UI/L10n.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace corvalo;

static void BM_L10nLookup(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            L10n::string(QStringLiteral("default_action.typos"), QStringLiteral("Fix typos only")));
    }
}
BENCHMARK(BM_L10nLookup);

static void BM_TagNormalisation(benchmark::State& state) {
    const QStringList input{QStringLiteral("Work, work ,  Home"), QStringLiteral("Projects\nQ3, Review、 経理")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ItemTags::normalized(input));
    }
}
BENCHMARK(BM_TagNormalisation);

static void BM_NameNormalisation(benchmark::State& state) {
    const QString name = QString(300, u'n') + QStringLiteral("\r\nReport");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ItemName::normalized(name));
    }
}
BENCHMARK(BM_NameNormalisation);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
