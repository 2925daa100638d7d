// The content hash a record is kept by: the same for a text however it is hashed, so a
// large copy hashed a piece at a time still meets its earlier record.
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/RecordedLargeTexts.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

TEST(ClipboardContent, HashesAreLowerCaseSHA256) {
    EXPECT_EQ(ClipboardContent::hash("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(ClipboardContent::hash({}),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(ClipboardContent, ATextHashesAsItsUTF8FormWhereverItsPiecesEnd) {
    // The text is hashed in pieces of 2^20 UTF-16 units: a pair split there, or a lone
    // surrogate anywhere, must come out as the whole text's UTF-8 form does.
    const qsizetype piece = qsizetype{1} << 20;
    const QString emoji = QStringLiteral("\U0001F600");
    const QString filler(piece - 1, u'a');
    const QList<std::pair<const char*, QString>> texts{
        {"short ASCII", QStringLiteral("copied")},
        {"accents and CJK", QStringLiteral("ünïcode – 日本語")},
        {"a pair across the first piece's end", filler + emoji + QStringLiteral("tail")},
        {"a pair just inside it", QString(piece - 2, u'b') + emoji + QStringLiteral("tail")},
        {"a lone high surrogate at the piece's end", filler + QChar(0xD83D) + QStringLiteral("x")},
        {"a lone high surrogate at the very end", filler + QChar(0xD83D)},
        {"a lone low surrogate opening a piece", QString(piece, u'c') + QChar(0xDE00) + QStringLiteral("x")},
        {"several pieces", QStringLiteral("Zeile – ").repeated(400'000)},
        {"ASCII over several pieces", QStringLiteral("plain line\n").repeated(300'000)},
        {"ASCII until a later piece", QString(piece + 10, u'd') + QStringLiteral("é")},
    };
    for (const auto& [name, text] : texts) {
        const QByteArray utf8 = text.toUtf8();
        const ClipboardContent::TextDigest digest = ClipboardContent::textDigest(text);
        EXPECT_EQ(digest.hash, ClipboardContent::hash(utf8)) << name;
        EXPECT_EQ(digest.utf8Bytes, utf8.size()) << name;
        // The record form made in the same pass is the text, in the form it keeps it in.
        EXPECT_EQ(digest.text, RecordText(text)) << name;
        EXPECT_EQ(digest.text.toString(), text) << name;
    }
}

// What a record's text counts when it is read back: the length recording counted, for
// every width of character, pairs and lone surrogates included.
TEST(ClipboardContent, CountsATextsUTF8LengthAsRecordingDoes) {
    const QString pair = QString::fromUcs4(U"\U0001F600");
    for (const QString& text :
         {QString(), QStringLiteral("plain ASCII"), QStringLiteral("naïve café"), QStringLiteral("€ ≠ ∞"),
          pair + QStringLiteral("x") + pair, QString(QChar(0xD800)) + QStringLiteral("a"),
          QStringLiteral("a") + QChar(0xDC00), QString(QChar(0xD83D)),
          QString(QChar(0x7FF)) + QChar(0x800)}) {
        SCOPED_TRACE(text.toStdString());
        const qint64 recorded = ClipboardContent::textDigest(text).utf8Bytes;
        EXPECT_EQ(recorded, text.toUtf8().size());
        EXPECT_EQ(ClipboardContent::utf8Length(RecordText(text)), recorded);
    }
}

TEST(ClipboardContent, KnowsATextByItsExactUTF8Form) {
    const qsizetype piece = qsizetype{1} << 20;
    const QString emoji = QStringLiteral("\U0001F600");
    const QString pairAcrossPieces = QString(piece - 1, u'a') + emoji + QStringLiteral("tail");
    for (const QString& text : {QStringLiteral("ünïcode – 日本語"), pairAcrossPieces}) {
        const QByteArray utf8 = text.toUtf8();
        EXPECT_TRUE(ClipboardContent::isUTF8FormOf(utf8, text));
        EXPECT_FALSE(ClipboardContent::isUTF8FormOf(utf8.chopped(1), text));
        EXPECT_FALSE(ClipboardContent::isUTF8FormOf(utf8 + "x", text));
        QByteArray changed = utf8;
        changed[changed.size() - 1] = 'X';
        EXPECT_FALSE(ClipboardContent::isUTF8FormOf(changed, text));
    }
    // A lone surrogate has no UTF-8 form: bytes never decode to such a text.
    const QString loneInside = QString(piece, u'c') + QChar(0xDE00) + QStringLiteral("x");
    EXPECT_FALSE(ClipboardContent::isUTF8FormOf(loneInside.toUtf8(), loneInside));
    const QString loneAtTheEnd = QStringLiteral("end") + QChar(0xD83D);
    EXPECT_FALSE(ClipboardContent::isUTF8FormOf("end", loneAtTheEnd));
    EXPECT_FALSE(ClipboardContent::isUTF8FormOf(loneAtTheEnd.toUtf8(), loneAtTheEnd));
}

ClipboardEntry textEntry(const QString& text, qint64 storageBytes,
                         const std::optional<QMap<QString, QByteArray>>& representations = std::nullopt) {
    ClipboardEntry entry;
    entry.kind = ClipboardEntryKind::text;
    entry.text = text;
    entry.storageBytes = storageBytes;
    entry.richTextRepresentations = representations;
    return entry;
}

TEST(RecordedLargeTexts, HandsOutTheRecordedStringForItsUTF8Form) {
    const QString large = QStringLiteral("Zeile – ").repeated(RecordedLargeTexts::minimumLength / 8 + 1);
    const QString small = QStringLiteral("short copy");
    const QByteArray html = "<b>html</b>";
    RecordedLargeTexts texts;
    texts.update(
        {textEntry(small, small.size()), textEntry(large, large.toUtf8().size() + html.size(),
                                                   QMap<QString, QByteArray>{{"public.html", html}})});

    const auto found = texts.find(large.toUtf8());
    ASSERT_TRUE(found);
    // The very string the history holds, not an equal copy.
    EXPECT_EQ(found->constData(), large.constData());
    // Short texts are decoded again; other bytes find nothing.
    EXPECT_FALSE(texts.find(small.toUtf8()));
    EXPECT_FALSE(texts.find(large.toUtf8().chopped(1)));

    // A record that went is no longer held, nor found.
    texts.update({});
    EXPECT_FALSE(texts.find(large.toUtf8()));
    // A size the record does not tell is no obstacle.
    texts.update({textEntry(large, -1)});
    EXPECT_TRUE(texts.find(large.toUtf8()));
}

} // namespace
} // namespace corvalo
