// Text recognition of a capture and barcode detection of a full screenshot, with the real
// engines: the OCR capture waits for the first, the background recognition of every new
// screenshot pays for both.
#include "Capture/BarcodeDetectionService.h"
#include "Platform/TesseractTextRecognizer.h"
#include "Platform/ZXingBarcodeReader.h"

#include "support/BarcodeImages.h"
#include "support/InterfaceTextImages.h"
#include "support/RecognitionImages.h"
#include "support/TextlessImages.h"
#include "support/WidgetWindowImages.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <optional>

using namespace corvalo;
using namespace corvalo::testing;

namespace {

// A 1000×300 capture of two lines of text.
QImage twoLineCapture() {
    return textImage({QStringLiteral("Quarterly results are due on the 14th of March."),
                      QStringLiteral("Send the figures to finance before noon, please.")},
                     screenFont(22), 1000, 300, 40, 120, 60);
}

const TextRecognitionLanguages defaultLanguages{{QStringLiteral("ja-JP"), QStringLiteral("en-US")},
                                                std::nullopt};
const TextRecognitionLanguages englishOnly{{QStringLiteral("en-US")}, std::nullopt};

} // namespace

// The first call: the engine for the language set starts.
static void BM_OCRColdFirstCall(benchmark::State& state) {
    const QImage capture = twoLineCapture();
    for (auto _ : state) {
        TesseractTextRecognizer engine;
        benchmark::DoNotOptimize(engine.recognize(capture, defaultLanguages));
    }
}
BENCHMARK(BM_OCRColdFirstCall)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every later call reuses the kept engine. The default languages ("ja-JP", "en-US") read
// an English capture at most 20 % slower than English alone.
static void warmRecognition(benchmark::State& state, const TextRecognitionLanguages& languages) {
    const QImage capture = twoLineCapture();
    TesseractTextRecognizer engine;
    benchmark::DoNotOptimize(engine.recognize(capture, languages));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.recognize(capture, languages));
    }
}
static void BM_OCRWarmEngine(benchmark::State& state) {
    warmRecognition(state, defaultLanguages);
}
BENCHMARK(BM_OCRWarmEngine)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_OCRWarmEngineEnglishOnly(benchmark::State& state) {
    warmRecognition(state, englishOnly);
}
BENCHMARK(BM_OCRWarmEngineEnglishOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// English screens: the default languages read each at most 30 % slower than English
// alone, and without Japanese characters: the counter "cjk" is the number of them in the
// text.
static void screenRecognition(benchmark::State& state, const QImage& screen,
                              const TextRecognitionLanguages& languages) {
    TesseractTextRecognizer engine;
    auto result = engine.recognize(screen, languages);
    for (auto _ : state) {
        result = engine.recognize(screen, languages);
        benchmark::DoNotOptimize(result);
    }
    const QList<uint> text = result.ok() ? result->text.toUcs4() : QList<uint>{};
    state.counters["cjk"] = double(std::count_if(text.cbegin(), text.cend(), [](uint codePoint) {
        const QChar::Script script = QChar::script(codePoint);
        return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
               script == QChar::Script_Katakana;
    }));
}

// A drawn application window (icons, a list, labels; 1200×700).
static void BM_OCRApplicationWindow(benchmark::State& state) {
    screenRecognition(state, applicationWindowImage(), defaultLanguages);
}
BENCHMARK(BM_OCRApplicationWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_OCRApplicationWindowEnglishOnly(benchmark::State& state) {
    screenRecognition(state, applicationWindowImage(), englishOnly);
}
BENCHMARK(BM_OCRApplicationWindowEnglishOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// A file browser of real widgets (menu bar, toolbar of icons, list of places with icons,
// table of files with icons, status bar; 1200×700).
static void BM_OCRFileBrowserWindow(benchmark::State& state) {
    screenRecognition(state, fileBrowserWindowImage(), defaultLanguages);
}
BENCHMARK(BM_OCRFileBrowserWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_OCRFileBrowserWindowEnglishOnly(benchmark::State& state) {
    screenRecognition(state, fileBrowserWindowImage(), englishOnly);
}
BENCHMARK(BM_OCRFileBrowserWindowEnglishOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// A table widget of 30 rows and 10 columns (1600×900).
static void BM_OCRInvoiceTable(benchmark::State& state) {
    screenRecognition(state, invoiceTableImage(), defaultLanguages);
}
BENCHMARK(BM_OCRInvoiceTable)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_OCRInvoiceTableEnglishOnly(benchmark::State& state) {
    screenRecognition(state, invoiceTableImage(), englishOnly);
}
BENCHMARK(BM_OCRInvoiceTableEnglishOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The CPU time of the process so far, in milliseconds: the engine reads on the calling
// thread, and the wall clock counts the machine's other work.
static double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// Pictures without text copied as images: 1200×800 grey noise and a blurred photo, read
// with the default languages. Counters: "characters" read in both (target: 0), "cpu_ms"
// the CPU time of one reading of both (target: under twice the 0.6 s that the build of
// commit 25f9d8c took on this machine for the same images, which read as "" there too).
static void BM_OCRPicturesWithoutText(benchmark::State& state) {
    const QList<QImage> pictures{noiseImage(1200, 800), blurredPhotoImage()};
    TesseractTextRecognizer engine;
    if (!engine.recognize(twoLineCapture(), defaultLanguages).ok()) {
        state.SkipWithError("the engine could not read (language data missing?)");
        return;
    }
    qsizetype characters = 0;
    double cpu = 0;
    for (auto _ : state) {
        characters = 0;
        const double start = processCpuMilliseconds();
        for (const QImage& picture : pictures) {
            const auto read = engine.recognize(picture, defaultLanguages);
            if (!read.ok()) {
                state.SkipWithError("a picture could not be read");
                return;
            }
            characters += read->text.size();
        }
        cpu += processCpuMilliseconds() - start;
    }
    state.counters["characters"] = double(characters);
    state.counters["cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_OCRPicturesWithoutText)->Unit(benchmark::kMillisecond)->Iterations(3);

// English windows and a table read with the default languages and with English alone,
// turn about: "cpu_ratio" the CPU time of the first over the second (target: 1.15 at
// most), "same_text" 1 when both read the same text (target: 1).
static void defaultOverEnglish(benchmark::State& state, const QImage& screen) {
    TesseractTextRecognizer engine;
    const auto warm = engine.recognize(screen, defaultLanguages);
    if (!warm.ok() || !engine.recognize(screen, englishOnly).ok()) {
        state.SkipWithError("the engine could not read the screen (language data missing?)");
        return;
    }
    double defaultCpu = 0;
    double englishCpu = 0;
    bool same = true;
    for (auto _ : state) {
        double start = processCpuMilliseconds();
        const auto byDefault = engine.recognize(screen, defaultLanguages);
        defaultCpu += processCpuMilliseconds() - start;
        start = processCpuMilliseconds();
        const auto english = engine.recognize(screen, englishOnly);
        englishCpu += processCpuMilliseconds() - start;
        if (!byDefault.ok() || !english.ok()) {
            state.SkipWithError("a reading failed");
            return;
        }
        same = same && byDefault->text == english->text;
    }
    state.counters["cpu_ratio"] = defaultCpu / std::max(1.0, englishCpu);
    state.counters["same_text"] = same ? 1 : 0;
}
static void BM_OCRDefaultOverEnglishApplicationWindow(benchmark::State& state) {
    defaultOverEnglish(state, applicationWindowImage());
}
BENCHMARK(BM_OCRDefaultOverEnglishApplicationWindow)->Unit(benchmark::kMillisecond)->Iterations(8);
static void BM_OCRDefaultOverEnglishFileBrowser(benchmark::State& state) {
    defaultOverEnglish(state, fileBrowserWindowImage());
}
BENCHMARK(BM_OCRDefaultOverEnglishFileBrowser)->Unit(benchmark::kMillisecond)->Iterations(8);
static void BM_OCRDefaultOverEnglishTerminal(benchmark::State& state) {
    defaultOverEnglish(state, terminalWithCodeImage());
}
BENCHMARK(BM_OCRDefaultOverEnglishTerminal)->Unit(benchmark::kMillisecond)->Iterations(8);
static void BM_OCRDefaultOverEnglishInvoiceTable(benchmark::State& state) {
    defaultOverEnglish(state, invoiceTableImage());
}
BENCHMARK(BM_OCRDefaultOverEnglishInvoiceTable)->Unit(benchmark::kMillisecond)->Iterations(4);

// Small Japanese interface text: 16 images of 4 two-line texts at 10, 11, 12 and 13 px,
// dark on light at scale 1, read with the default languages. Counters: "cer" the
// character error rate over the 32 lines in percent (target: under 5), "latin_lines" the
// lines read as Latin letters (target: none), "cer_ja_alone" the same images read with
// Japanese alone, for comparison.
static void BM_OCRSmallJapanese(benchmark::State& state) {
    const QString family = japaneseInterfaceFamily();
    if (family.isEmpty()) {
        state.SkipWithError("the VL PGothic font (fonts-vlgothic) is not installed");
        return;
    }
    QList<std::pair<QImage, QStringList>> images;
    for (const InterfaceText& text : japaneseInterfaceTexts()) {
        for (int pixels = 10; pixels <= 13; ++pixels) {
            images.append({interfaceTextImage(text.lines, family, pixels, false), text.lines});
        }
    }
    TesseractTextRecognizer engine;
    // The error rate in percent and the lines read as Latin; nothing when a reading failed.
    const auto readAll =
        [&](const TextRecognitionLanguages& languages) -> std::optional<std::pair<double, int>> {
        double rates = 0;
        int lines = 0;
        int latin = 0;
        for (const auto& [image, truth] : images) {
            const auto read = engine.recognize(image, languages);
            if (!read.ok()) {
                return std::nullopt;
            }
            for (double rate : lineErrorRates(read->text, truth)) {
                rates += rate;
                ++lines;
            }
            for (const QString& line : truth) {
                latin += readAsLatin(read->text, line) ? 1 : 0;
            }
        }
        return std::pair{rates * 100 / lines, latin};
    };
    const auto alone = readAll({{}, QStringLiteral("ja-JP")});
    std::optional<std::pair<double, int>> measured;
    for (auto _ : state) {
        measured = readAll(defaultLanguages);
    }
    if (!alone || !measured) {
        state.SkipWithError("the engine could not read the images (language data missing?)");
        return;
    }
    state.counters["cer"] = measured->first;
    state.counters["latin_lines"] = measured->second;
    state.counters["cer_ja_alone"] = alone->first;
}
BENCHMARK(BM_OCRSmallJapanese)->Unit(benchmark::kMillisecond)->Iterations(2);

// A 1920×1080 screenshot of text with one QR code.
static void BM_BarcodeDetectionFullHD(benchmark::State& state) {
    QImage screenshot =
        textImage({QStringLiteral("Order confirmation"), QStringLiteral("Scan the code at the desk")},
                  screenFont(20), 1920, 1080);
    {
        QPainter painter(&screenshot);
        painter.drawImage(
            QPoint(1500, 600),
            barcodeImage(ZXing::BarcodeFormat::QRCode, QStringLiteral("https://example.org/o/1"), 240, 240));
    }
    ZXingBarcodeReader reader;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BarcodeDetectionService::barcodes(reader, screenshot));
    }
}
BENCHMARK(BM_BarcodeDetectionFullHD)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv); // drawing the text and the widgets of the test images
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
