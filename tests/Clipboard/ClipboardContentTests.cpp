// The content hash a record is kept by: the same for a text however it is hashed, so a
// large copy hashed a piece at a time still meets its earlier record.
#include "Clipboard/ClipboardContent.h"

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
    };
    for (const auto& [name, text] : texts) {
        const QByteArray utf8 = text.toUtf8();
        const ClipboardContent::TextDigest digest = ClipboardContent::textDigest(text);
        EXPECT_EQ(digest.hash, ClipboardContent::hash(utf8)) << name;
        EXPECT_EQ(digest.utf8Bytes, utf8.size()) << name;
    }
}

} // namespace
} // namespace corvalo
