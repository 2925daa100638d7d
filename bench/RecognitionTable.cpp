// Reads the broad table of generated images (tests/support/ReadingTableImages.h) with a
// build's text recognition module and prints, per kind of image: how many were read
// exactly, the mean character error rate, the characters invented (all characters read
// in a picture without text; letters of Han, kana or Hangul the truth does not hold
// elsewhere) and the CPU time. Any build's module loads, so one run per build compares
// builds on the same pixels:
//
//   corvalo_recognition_table [--half tuned|held-out|all] [--table labels|copyable|all] [--count N]
//                             [--languages default|english] [--cases] [--save DIR]
//                             [--rounds N] [--against OTHER.so] MODULE.so
//
// The default languages are the program's first-run choice, Japanese and English; English
// alone shows what the second script costs on screens without it.
//
// Each line of the table is tab-separated: kind, images, exact, CER, invented, CPU ms, images
// of text read as nothing, pictures without text read as something.
//
// CPU time swings with the machine's load, far more than between two builds at times. An
// image's time is the least of `--rounds` readings (from two on, that leaves out loading a
// second language's data where an image first needs it); `--against` reads each image with a
// second module too, in turns with the first, so that both meet the same load. Each line
// then adds: the other module's CPU ms; both modules' CPU ms over the images they read
// alike (both some text, or both nothing), apart from the images one of them gives up on;
// and both modules' CPU ms over the images they read as the very same text: what it costs
// to read the same, apart from the images where one of them reads more or other words.
#include "Platform/TextRecognitionModule.h"

#include "support/CharacterErrorRate.h"
#include "support/CopyableTableImages.h"
#include "support/ReadingTableImages.h"
#include "support/RecognitionImages.h"

#include <QApplication>
#include <QLibrary>
#include <QMap>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>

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
    double otherCpu = 0;
    double cpuAlike = 0; // over the images both modules read alike
    double otherCpuAlike = 0;
    double cpuSame = 0; // over the images both modules read as the same text
    double otherCpuSame = 0;
};

// A module's recognizer, loaded from its file.
struct LoadedRecognizer {
    std::unique_ptr<QLibrary> module;
    std::unique_ptr<TextRecognizing> recognizer;
};

std::optional<LoadedRecognizer> load(const QString& path, const TextRecognitionModuleHost& host) {
    auto module = std::make_unique<QLibrary>(path);
    const auto create = reinterpret_cast<CreateTextRecognizer>(module->resolve(createTextRecognizerSymbol));
    if (!create) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(module->errorString()));
        return std::nullopt;
    }
    std::unique_ptr<TextRecognizing> recognizer(create(host));
    return LoadedRecognizer{std::move(module), std::move(recognizer)};
}

struct Reading {
    QString text;
    double cpu = std::numeric_limits<double>::max(); // the least of the rounds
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
    QString againstPath; // a second module read in turns with the first
    int rounds = 1;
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
        } else if (argument == QLatin1String("--rounds") && index + 1 < arguments.size()) {
            rounds = std::max(1, arguments.at(++index).toInt());
        } else if (argument == QLatin1String("--against") && index + 1 < arguments.size()) {
            againstPath = arguments.at(++index);
        } else if (argument == QLatin1String("--save") && index + 1 < arguments.size()) {
            saveFolder = arguments.at(++index);
        } else {
            modulePath = argument;
        }
    }
    TextRecognitionModuleHost host;
    host.dataPath =
        qEnvironmentVariable("TESSDATA_PREFIX", QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
    std::optional<LoadedRecognizer> first = load(modulePath, host);
    std::optional<LoadedRecognizer> other = againstPath.isEmpty() ? std::nullopt : load(againstPath, host);
    if (!first || (!againstPath.isEmpty() && !other)) {
        return 2;
    }
    const TextRecognitionLanguages languages =
        languageChoice == QLatin1String("english")
            ? TextRecognitionLanguages{{QStringLiteral("en-US")}, std::nullopt}
            : TextRecognitionLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")}, std::nullopt};
    // The first reading loads the engine's language data: a line of both scripts is read
    // once untimed, so that the first kind's time is its reading's alone (a blank image
    // loads none: it is never read).
    const QImage warmUp = textImage({QStringLiteral("Open the ファイル menu")}, screenFont(20), 360, 60);
    (void)first->recognizer->recognize(warmUp, languages);
    if (other) {
        (void)other->recognizer->recognize(warmUp, languages);
    }
    const auto readOnce = [&languages](TextRecognizing& recognizer, const QImage& image, Reading& reading) {
        const double start = processCpuMilliseconds();
        const auto read = recognizer.recognize(image, languages);
        reading.cpu = std::min(reading.cpu, processCpuMilliseconds() - start);
        reading.text = read.ok() ? read->text.simplified() : QStringLiteral("<failed>");
    };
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
        Reading reading;
        Reading otherReading;
        for (int round = 0; round < rounds; ++round) {
            readOnce(*first->recognizer, item.image, reading);
            if (other) {
                readOnce(*other->recognizer, item.image, otherReading);
            }
        }
        const QString& text = reading.text;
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
        kind.cpu += reading.cpu;
        if (other) {
            kind.otherCpu += otherReading.cpu;
            if (text.isEmpty() == otherReading.text.isEmpty()) {
                kind.cpuAlike += reading.cpu;
                kind.otherCpuAlike += otherReading.cpu;
            }
            if (text == otherReading.text) {
                kind.cpuSame += reading.cpu;
                kind.otherCpuSame += otherReading.cpu;
            }
        }
        if (listCases) {
            std::printf("case\t%s\t%u\t%s\t%s\t%.1f", qPrintable(item.kind), item.seed,
                        qPrintable(QString(truth).replace(u'\n', u'/')), qPrintable(text), reading.cpu);
            if (other) {
                std::printf("\t%s\t%.1f", qPrintable(otherReading.text), otherReading.cpu);
            }
            std::printf("\n");
        }
    }
    for (const QString& name : order) {
        const KindTotals& kind = totals.value(name);
        std::printf("%s\t%d\t%d\t%.4f\t%lld\t%.0f\t%d\t%d", qPrintable(name), kind.images, kind.exact,
                    kind.errorRates / std::max(1, kind.images), static_cast<long long>(kind.invented),
                    kind.cpu, kind.readAsNothing, kind.readAsText);
        if (other) {
            std::printf("\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f", kind.otherCpu, kind.cpuAlike, kind.otherCpuAlike,
                        kind.cpuSame, kind.otherCpuSame);
        }
        std::printf("\n");
    }
    return 0;
}
