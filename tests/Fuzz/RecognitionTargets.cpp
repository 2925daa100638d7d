// Recognition of pictures the user copies or captures: the barcode reader on any picture
// (a file's bytes, or raw pixels), and the page transcript of any word boxes the engine
// may give, in any script and direction.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Capture/BarcodeDetectionService.h"
#include "Platform/ClipboardImageDecoding.h"
#include "Platform/PageTranscript.h"
#include "Platform/WordBoxTable.h"
#include "Platform/ZXingBarcodeReader.h"

namespace corvalo::fuzz {

namespace {

// Either the picture in an image file's bytes or, for inputs that begin with an odd byte,
// gray pixels of a width the next byte gives, as many rows as the bytes fill.
QImage pictureOf(FuzzInput& input) {
    if (input.byte() % 2 == 0) {
        return ClipboardImageDecoding::decoded(input.rest());
    }
    const int width = 1 + input.byte();
    const QByteArray pixels = input.take(width * 256);
    const int height = int(pixels.size() / width);
    if (height == 0) {
        return {};
    }
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * width, size_t(width));
    }
    return image;
}

// Words of many scripts: spaced and unspaced, left-to-right and right-to-left, digits,
// grid lines the engine reads as bars, marks that combine with what precedes them.
const QStringList& wordPool() {
    static const QStringList words{
        QStringLiteral("Total"),     QStringLiteral("42"),          QStringLiteral("3.14"),
        QString::fromUtf8("日本語"), QString::fromUtf8("中"),       QString::fromUtf8("カタカナ"),
        QString::fromUtf8("مرحبا"),  QString::fromUtf8("١٢٣"),      QString::fromUtf8("שלום"),
        QString::fromUtf8("한국어"), QString::fromUtf8("é́"),        QString::fromUtf8("\u200f"),
        QStringLiteral("|"),         QStringLiteral("||"),          QStringLiteral(""),
        QString::fromUtf8("Ⅻ"),      QString::fromUtf8("👍🏽"), QString::fromUtf8("ไทย"),
    };
    return words;
}

QString wordText(FuzzInput& input) {
    const int choice = input.byte();
    if (choice < 200) {
        return wordPool().at(choice % wordPool().size());
    }
    // Any text at all, as an engine with a strange model might read.
    return QString::fromUtf8(input.take(choice - 199));
}

} // namespace

void barcodeReader(QByteArrayView bytes) {
    FuzzInput input(bytes);
    const QImage picture = pictureOf(input);
    ZXingBarcodeReader reader;
    const QList<DetectedBarcode> found = BarcodeDetectionService::barcodes(reader, picture);
    for (const DetectedBarcode& barcode : found) {
        require(!barcode.symbology.isEmpty(), "every barcode names its symbology");
        const auto decoded = DetectedBarcode::fromJson(barcode.toJson());
        require(decoded && *decoded == barcode, "a barcode found is stored and read back as it was");
    }
    if (!found.isEmpty()) {
        require(bool(DetectedBarcode::normalized(found)), "the barcodes found can be stored");
    }
}

void pageTranscript(QByteArrayView bytes) {
    FuzzInput input(bytes);
    QList<RecognizedWord> words;
    const int count = input.byte() % 96;
    for (int i = 0; i < count && !input.atEnd(); ++i) {
        RecognizedWord word;
        const int x = input.below(4000) - 200;
        const int y = input.below(4000) - 200;
        const int width = input.byte() * 2;
        const int height = input.byte();
        word.box = QRect(x, y, width, height);
        const int flags = input.byte();
        word.startsParagraph = flags % 4 == 0;
        word.startsLine = (flags & 0x10) != 0;
        word.spaceBefore = (flags & 0x20) == 0;
        word.text = wordText(input);
        words.append(word);
    }
    const WordBoxTable::Page page = WordBoxTable::page(words);
    const QString transcript = PageTranscript::text(page);
    // No blank at either end; a table row's leading or trailing tab is an empty cell.
    const auto isLooseSpace = [](QChar c) { return c.isSpace() && c != QLatin1Char('\t'); };
    require(transcript.isEmpty() || (!isLooseSpace(transcript.front()) && !isLooseSpace(transcript.back())),
            "the transcript has no blank at either end");
    for (const RecognizedTable& table : page.tables) {
        require(table.rows.size() >= 2, "a table has two rows or more");
    }
    for (const WordBoxTable::Line& line : page.lines) {
        require(line.table < page.tables.size(), "a table row belongs to a table of the page");
    }
    for (const RecognizedWord& word : words) {
        const QString text = word.text.trimmed();
        if (!text.isEmpty() && wordPool().contains(word.text) && !text.contains(QLatin1Char('|')) &&
            word.box.width() > 0 && word.box.height() > 0) {
            require(transcript.contains(text), "every word read is in the transcript");
        }
    }
    WordBoxTable::firstTable(words);
}

} // namespace corvalo::fuzz
