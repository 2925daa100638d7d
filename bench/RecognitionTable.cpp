// Reads the broad table of generated images (tests/support/ReadingTableImages.h) with a
// build's text recognition module and prints, per kind of image: how many were read
// exactly, the mean character error rate, the characters invented (all characters read
// in a picture without text; letters of Han, kana or Hangul the truth does not hold
// elsewhere) and the CPU time. Any build's module loads, so one run per build compares
// builds on the same pixels:
//
//   corvalo_recognition_table [--half tuned|held-out|all] [--table labels|copyable|all] [--count N]
//                             [--languages default|english] [--cases] [--save DIR] MODULE.so
//
// The default languages are the program's first-run choice, Japanese and English; English
// alone shows what the second script costs on screens without it.
//
// Each line of the table is tab-separated: kind, images, exact, CER, invented, CPU ms, images
// of text read as nothing, pictures without text read as something.
#include "Platform/TextRecognitionModule.h"

#include "support/CharacterErrorRate.h"
#include "support/CopyableTableImages.h"
#include "support/ReadingTableImages.h"

#include <QApplication>
#include <QLibrary>
#include <QMap>
#include <QStandardPaths>

#include <cstdio>
#include <ctime>
#include <memory>

using namespace corvalo;
using namespace corvalo::testing;

namespace {

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// The characters a reading made up: of a picture without text all it read; otherwise the
// letters of Han, kana and Hangul the truth does not hold.
qsizetype invented(const QString& read, const QString& truth) {
    qsizetype count = 0;
    const QList<uint> truthPoints = truth.toUcs4();
    for (uint codePoint : read.toUcs4()) {
        if (truth.isEmpty() ? !QChar::isSpace(codePoint)
                            : isCjkLetter(codePoint) && !truthPoints.contains(codePoint)) {
            ++count;
        }
    }
    return count;
}

struct KindTotals {
    int images = 0;
    int exact = 0;
    double errorRates = 0;
    qsizetype invented = 0;
    double cpu = 0;
    int readAsNothing = 0; // images of text
    int readAsText = 0;    // pictures without text
};

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QString half = QStringLiteral("all");
    QString table = QStringLiteral("all");
    QString languageChoice = QStringLiteral("default");
    int count = 40;
    bool listCases = false;
    QString saveFolder; // where to save each image, named by kind and seed
    QString modulePath;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == QLatin1String("--half") && index + 1 < arguments.size()) {
            half = arguments.at(++index);
        } else if (argument == QLatin1String("--table") && index + 1 < arguments.size()) {
            table = arguments.at(++index);
        } else if (argument == QLatin1String("--languages") && index + 1 < arguments.size()) {
            languageChoice = arguments.at(++index);
        } else if (argument == QLatin1String("--count") && index + 1 < arguments.size()) {
            count = arguments.at(++index).toInt();
        } else if (argument == QLatin1String("--cases")) {
            listCases = true;
        } else if (argument == QLatin1String("--save") && index + 1 < arguments.size()) {
            saveFolder = arguments.at(++index);
        } else {
            modulePath = argument;
        }
    }
    QLibrary module(modulePath);
    const auto create = reinterpret_cast<CreateTextRecognizer>(module.resolve(createTextRecognizerSymbol));
    if (!create) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(modulePath),
                     qPrintable(module.errorString()));
        return 2;
    }
    TextRecognitionModuleHost host;
    host.dataPath =
        qEnvironmentVariable("TESSDATA_PREFIX", QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
    std::unique_ptr<TextRecognizing> recognizer(create(host));
    const TextRecognitionLanguages languages =
        languageChoice == QLatin1String("english")
            ? TextRecognitionLanguages{{QStringLiteral("en-US")}, std::nullopt}
            : TextRecognitionLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")}, std::nullopt};
    // The first reading loads the engine's language data: read once untimed, so that the
    // first kind's time is its reading's alone.
    QImage blank(64, 32, QImage::Format_RGB32);
    blank.fill(Qt::white);
    (void)recognizer->recognize(blank, languages);
    QMap<QString, KindTotals> totals;
    QStringList order;
    QList<ReadingCase> cases;
    if (table != QLatin1String("copyable")) {
        cases = readingTable(count);
    }
    if (table != QLatin1String("labels")) {
        cases += copyableTable(count);
    }
    for (const ReadingCase& item : cases) {
        if ((half == QLatin1String("tuned") && item.heldOut()) ||
            (half == QLatin1String("held-out") && !item.heldOut())) {
            continue;
        }
        if (!saveFolder.isEmpty()) {
            item.image.save(QStringLiteral("%1/%2-%3.png")
                                .arg(saveFolder, QString(item.kind).replace(u' ', u'-'))
                                .arg(item.seed));
        }
        const double start = processCpuMilliseconds();
        const auto read = recognizer->recognize(item.image, languages);
        const double cpu = processCpuMilliseconds() - start;
        const QString text = read.ok() ? read->text.simplified() : QStringLiteral("<failed>");
        const QString truth = item.truth.simplified();
        if (!totals.contains(item.kind)) {
            order.append(item.kind);
        }
        KindTotals& kind = totals[item.kind];
        ++kind.images;
        kind.exact += text == truth ? 1 : 0;
        kind.errorRates += truth.isEmpty() ? (text.isEmpty() ? 0 : 1) : characterErrorRate(text, truth);
        kind.invented += invented(text, truth);
        kind.readAsNothing += !truth.isEmpty() && text.isEmpty() ? 1 : 0;
        kind.readAsText += truth.isEmpty() && !text.isEmpty() ? 1 : 0;
        kind.cpu += cpu;
        if (listCases) {
            std::printf("case\t%s\t%u\t%s\t%s\t%.1f\n", qPrintable(item.kind), item.seed,
                        qPrintable(QString(truth).replace(u'\n', u'/')), qPrintable(text), cpu);
        }
    }
    for (const QString& name : order) {
        const KindTotals& kind = totals.value(name);
        std::printf("%s\t%d\t%d\t%.4f\t%lld\t%.0f\t%d\t%d\n", qPrintable(name), kind.images, kind.exact,
                    kind.errorRates / std::max(1, kind.images), static_cast<long long>(kind.invented),
                    kind.cpu, kind.readAsNothing, kind.readAsText);
    }
    return 0;
}
