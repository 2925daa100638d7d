// Text recognition of a capture and barcode detection of a full screenshot, with the real
// engines: the OCR capture waits for the first, the background recognition of every new
// screenshot pays for both.
#include "Capture/BarcodeDetectionService.h"
#include "Platform/TesseractTextRecognizer.h"
#include "Platform/ZXingBarcodeReader.h"

#include "support/BarcodeImages.h"
#include "support/InterfaceTextImages.h"
#include "support/RecognitionImages.h"
#include "support/WidgetWindowImages.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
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
