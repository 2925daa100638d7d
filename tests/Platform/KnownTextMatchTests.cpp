// Comparing a transfer that arrives in pieces with a text the program holds.
#include "Platform/KnownTextMatch.h"

#include "QtPrinters.h"

#include <QList>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

// Several slices of the text, with multi-byte characters and surrogate pairs across the
// slice and piece borders.
QString largeText() {
    return QStringLiteral("Grüße – \U0001D11E line\n").repeated(20000);
}

QList<QByteArray> piecesOf(const QByteArray& bytes, qsizetype length) {
    QList<QByteArray> pieces;
    for (qsizetype start = 0; start < bytes.size(); start += length) {
        pieces.append(bytes.mid(start, length));
    }
    return pieces;
}

TEST(KnownTextMatch, HandsOutTheTextOnlyForExactlyItsUTF8FormAndElseExactlyWhatArrived) {
    const QString text = largeText();
    const QByteArray utf8 = text.toUtf8();
    const auto changedAt = [&](qsizetype offset) {
        QByteArray bytes = utf8;
        bytes[offset] = 'X';
        return bytes;
    };
    const QString withNul = QStringLiteral("held text") + QChar(0);
    const QString withMark = QChar(0xfeff) + QStringLiteral("held text");
    const QString loneSurrogate = QStringLiteral("held ") + QChar(0xdc00) + QStringLiteral(" text");
    struct Case {
        const char* name;
        QString text;
        QByteArray transfer;
        qsizetype pieceLength;
        bool matches;
    };
    const QList<Case> cases{
        {"the text to the end, in small pieces", text, utf8, 4099, true},
        {"the text to the end, in one piece", text, utf8, utf8.size(), true},
        {"a difference in the first piece", text, changedAt(10), 65536, false},
        {"a difference in a middle piece", text, changedAt(utf8.size() / 2), 65536, false},
        {"a difference in the last byte", text, changedAt(utf8.size() - 1), 65536, false},
        {"a shorter transfer", text, utf8.chopped(5000), 65536, false},
        {"a longer transfer", text, utf8 + "more", 65536, false},
        {"NULs after the text", text, utf8 + QByteArray(2, '\0'), 65536, false},
        {"a text ending with a NUL", withNul, withNul.toUtf8(), 4, false},
        {"a text starting with a byte-order mark", withMark, withMark.toUtf8(), 4, false},
        {"a text with a lone surrogate", loneSurrogate, loneSurrogate.toUtf8(), 3, false},
        {"nothing arrived", text, QByteArray(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnownTextMatch match(c.text, c.text.toUtf8().size());
        for (const QByteArray& piece : piecesOf(c.transfer, c.pieceLength)) {
            match.append(piece);
        }
        EXPECT_EQ(match.size(), c.transfer.size());
        const auto matched = match.matchedText();
        ASSERT_EQ(matched.has_value(), c.matches);
        if (matched) {
            // The held string itself, not a decoded copy.
            EXPECT_EQ(matched->constData(), c.text.constData());
        }
        const QByteArray bytes = match.takeBytes();
        EXPECT_EQ(bytes.size(), c.transfer.size());
        EXPECT_TRUE(bytes == c.transfer);
    }
}

TEST(KnownTextMatch, AnEmptyTextMatchesOnlyAnEmptyTransfer) {
    KnownTextMatch empty(QString(), 0);
    EXPECT_EQ(empty.matchedText(), QString());
    KnownTextMatch notEmpty(QString(), 0);
    notEmpty.append("x");
    EXPECT_FALSE(notEmpty.matchedText());
    EXPECT_EQ(notEmpty.takeBytes(), QByteArray("x"));
}

TEST(KnownTextMatch, ATransferOfAnotherSizeThanTheTextsIsNotTheText) {
    // The size given is what the history recorded; a transfer of another size is decoded.
    const QString text = QStringLiteral("held text");
    KnownTextMatch match(text, text.size() + 1);
    match.append(text.toUtf8());
    EXPECT_FALSE(match.matchedText());
    EXPECT_EQ(match.takeBytes(), text.toUtf8());
}

TEST(KnownTextMatch, FollowsTheCandidateTheFirstPieceBegins) {
    const QString text = largeText();
    const QByteArray utf8 = text.toUtf8();
    const QString other = QStringLiteral("Grüße – another line\n").repeated(20000);
    const QList<KnownTextCandidate> candidates{{other, other.toUtf8().size()}, {text, -1}};

    // The size of a candidate may be unknown.
    auto match = KnownTextMatch::startedBy(candidates, QByteArrayView(utf8).first(50000));
    ASSERT_TRUE(match);
    match->append(QByteArrayView(utf8).sliced(50000));
    EXPECT_EQ(match->size(), utf8.size());
    const auto matched = match->matchedText();
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->constData(), text.constData());

    EXPECT_FALSE(KnownTextMatch::startedBy(candidates, "Grüße - "));
    EXPECT_FALSE(KnownTextMatch::startedBy({}, utf8));
}

} // namespace
