// Every input kept in the fuzz corpora (small real files of each kind, and every input
// that once broke a decoder) goes through its target on every test run, so what a fuzzer
// found stays mended without the fuzzer.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvalo::fuzz;

namespace {

QDir corpusFolder(const QString& target) {
    return QDir(QStringLiteral(CORVALO_FUZZ_CORPUS_DIR)).filePath(target);
}

} // namespace

namespace corvalo::fuzz {

// gtest names a target by its name rather than its bytes.
void PrintTo(const NamedTarget& target, std::ostream* out) {
    *out << target.name.toStdString();
}

} // namespace corvalo::fuzz

namespace {

class FuzzCorpus : public ::testing::TestWithParam<NamedTarget> {};

} // namespace

TEST_P(FuzzCorpus, EveryInputKeepsTheDecodersPromises) {
    const NamedTarget& target = GetParam();
    const QDir folder = corpusFolder(target.name);
    const QStringList inputs = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus in " << folder.path().toStdString();
    for (const QString& name : inputs) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // A broken promise aborts the test binary: the input's name is printed first.
        std::fprintf(stderr, "%s/%s\n", qPrintable(target.name), qPrintable(name));
        target.run(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(targets().cbegin(), targets().cend()),
                         [](const ::testing::TestParamInfo<NamedTarget>& info) {
                             return info.param.name.toStdString();
                         });
