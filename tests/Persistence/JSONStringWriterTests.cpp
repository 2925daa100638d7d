#include "Persistence/JSONStringWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// What the history files held before: QJsonDocument's own escaping of the text, which
// every reader of the files has met so far.
QByteArray oracle(const QString& text) {
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return quoted.sliced(1, quoted.size() - 2); // `["…"]` without the brackets
}

// The pieces the writer hands on, joined. `View`: QStringView or QByteArrayView.
template <typename View> QByteArray written(View text, qsizetype pieceUnits) {
    QByteArray out;
    EXPECT_TRUE(JSONStringWriter::write(
        text,
        [&](QByteArrayView piece) {
            out.append(piece);
            return true;
        },
        pieceUnits));
    return out;
}

QString units(std::initializer_list<char16_t> list) {
    QString text;
    for (const char16_t unit : list) {
        text.append(QChar(unit));
    }
    return text;
}

QString everyControlCharacter() {
    QString text;
    for (char16_t unit = 0; unit < 0x20; ++unit) {
        text.append(QChar(unit));
    }
    return text + QChar(0x7f);
}

// Real copies and hostile ones: every escape, every UTF-8 length, surrogates whole, alone,
// reversed and at the ends, non-characters, and the separators some readers trip over.
const QList<std::pair<const char*, QString>>& table() {
    static const QList<std::pair<const char*, QString>> texts{
        {"empty", QString()},
        {"plain", QStringLiteral("Meeting notes\n- agree on the budget")},
        {"every control character and DEL", everyControlCharacter()},
        {"quotes, backslashes, solidus", QStringLiteral(R"(say "hi" \ C:\path\ a/b </script>)")},
        {"JSON as text", QStringLiteral(R"({"key": ["a\"b", 1.5e-3, null], "u": "\u00e9"})")},
        {"HTML with CRLF and tabs", QStringLiteral("<p class=\"x\">\r\n\t<b>bold</b>&amp;</p>\r\n")},
        {"Latin-1 and two-byte UTF-8", QStringLiteral("café naïve Ærø ß ¿¡ © ÿ ħ Ω")},
        {"three-byte UTF-8", QStringLiteral("日本語のテキスト € – … ‘quoted’ 한국어")},
        {"right to left and marks", QStringLiteral("مرحبا بالعالم \u200f\u200e עברית a\u0301e\u0308")},
        {"non-BMP emoji and a ZWJ sequence",
         QString::fromUcs4(U"\U0001F600 \U0001F468\u200D\U0001F469\u200D\U0001F467 \U00010348 \U0010FFFF")},
        {"lone high surrogate", units({u'a', 0xD800, u'b'})},
        {"lone low surrogate", units({u'a', 0xDC00, u'b'})},
        {"high surrogate at the end", units({u'x', 0xDBFF})},
        {"low surrogate at the start", units({0xDFFF, u'x'})},
        {"reversed pair", units({0xDC00, 0xD800})},
        {"two highs then a low", units({0xD83D, 0xD83D, 0xDE00})},
        {"NUL inside", units({u'a', 0x0000, u'b'})},
        {"non-characters and BOM", units({0xFFFE, 0xFFFF, 0xFEFF, 0xFFFD})},
        {"line and paragraph separators", units({0x2028, u'x', 0x2029, 0x0085})},
        {"boundaries of each UTF-8 length", units({0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000})},
    };
    return texts;
}

TEST(JSONStringWriter, EscapesEveryTextAsQJsonDocumentDid) {
    for (const auto& [name, text] : table()) {
        const QByteArray expected = oracle(text);
        QByteArray appended;
        JSONStringWriter::appendEscaped(appended, text);
        EXPECT_EQ('"' + appended + '"', expected) << name;
        // Cut into pieces of every small size: a surrogate pair is never split, and the
        // pieces join to the whole.
        for (const qsizetype piece : {1, 2, 3, 7, 1024}) {
            EXPECT_EQ(written(QStringView(text), piece), expected) << name << ", pieces of " << piece;
        }
    }
}

TEST(JSONStringWriter, EscapesASCIIAndLatin1BytesAsTheirText) {
    QByteArray everyByte;
    for (int byte = 1; byte < 256; ++byte) {
        everyByte.append(char(byte));
    }
    const QList<std::pair<const char*, QByteArray>> texts{
        {"empty", QByteArray()},
        {"plain", QByteArrayLiteral("git log --oneline -n 5 -- src/")},
        {"escapes", QByteArrayLiteral("a\"b\\c\td\ne\rf\bg\fh\x01i\x1fj\x7f/")},
        {"NUL", QByteArray("a\0b", 3)},
        {"every byte", everyByte},
    };
    for (const auto& [name, bytes] : texts) {
        const QByteArray expected = oracle(QString::fromLatin1(bytes));
        for (const qsizetype piece : {1, 5, 1024}) {
            EXPECT_EQ(written(QByteArrayView(bytes), piece), expected) << name << ", pieces of " << piece;
        }
    }
}

TEST(JSONStringWriter, ALongMixedTextJoinsToTheWhole) {
    // Every entry of the table over and over, so that the pieces' edges fall everywhere.
    QString text;
    while (text.size() < 3 * 1024 * 1024) {
        for (const auto& entry : table()) {
            text.append(entry.second);
        }
    }
    EXPECT_EQ(written(QStringView(text), JSONStringWriter::defaultPieceUnits), oracle(text));
}

TEST(JSONStringWriter, StopsAtTheFirstPieceTheSinkRefuses) {
    int pieces = 0;
    EXPECT_FALSE(JSONStringWriter::write(
        QStringView(QString(100, u'x')),
        [&](QByteArrayView) {
            ++pieces;
            return false;
        },
        10));
    EXPECT_EQ(pieces, 1);
}

} // namespace
} // namespace corvalo
