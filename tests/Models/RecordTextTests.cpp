#include "Models/ClipboardEntry.h"
#include "Models/InternedTexts.h"
#include "Models/RecordText.h"
#include "Models/SharedOptional.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvalo;

// Whatever form a text is kept in, it reads back as the QString it was made from, and
// texts compare and hash as their characters do.
TEST(RecordText, ReadsBackAsItsTextInEitherForm) {
    const struct {
        QString text;
        bool ascii;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("plain copy\twith\ttabs\n"), true},
        {QString(QChar(0)) + QStringLiteral("nul") + QChar(0x7f), true},
        {QStringLiteral("Café"), false},
        {QStringLiteral("電話 番号"), false},
        {QStringLiteral("emoji \U0001F600 pair"), false},
        {QString(QChar(0xd800)), false}, // a lone surrogate stays as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const RecordText text(c.text);
        EXPECT_EQ(text.isASCII(), c.ascii);
        EXPECT_EQ(text.toString(), c.text);
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_TRUE(text == c.text);
        EXPECT_EQ(text, RecordText(QStringView(c.text)));
        EXPECT_EQ(qHash(text, 7), qHash(RecordText(QStringView(c.text)), 7));
        EXPECT_EQ(text.mid(1, 3), c.text.mid(1, 3));
        EXPECT_EQ(text.mid(2), c.text.mid(2));
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text.at(c.text.size() - 1), c.text.back());
        }
        EXPECT_EQ(text.toUtf8(), c.text.toUtf8());
        if (c.ascii) {
            EXPECT_EQ(text.ascii(), c.text.toLatin1());
        } else {
            EXPECT_EQ(text.utf16(), c.text);
        }
    }
    EXPECT_FALSE(RecordText(QStringLiteral("abc")) == RecordText(QStringLiteral("abd")));
    EXPECT_FALSE(RecordText(QStringLiteral("abc")) == QStringLiteral("abcé"));
}

// The ASCII test looks at many units a step: one unit outside ASCII is seen wherever it
// stands, in a step or in the units after the last one, whatever bits of it are set.
TEST(RecordText, OneUnitOutsideASCIIIsSeenAtAnyPosition) {
    for (const char16_t outside : {char16_t(0x80), char16_t(0xff), char16_t(0x100), char16_t(0x7f00),
                                   char16_t(0xd83d), char16_t(0xffff)}) {
        for (qsizetype length = 0; length <= 100; ++length) {
            SCOPED_TRACE(testing::Message() << "unit " << int(outside) << ", length " << length);
            QString text(length, QChar(0x7f));
            ASSERT_TRUE(isAllASCII(text));
            for (qsizetype position = 0; position < length; ++position) {
                text[position] = QChar(outside);
                ASSERT_FALSE(isAllASCII(text)) << "at " << position;
                EXPECT_FALSE(RecordText(text).isASCII());
                text[position] = QChar(0x7f);
            }
        }
    }
    // A view into a longer text looks only at its own units.
    const QString text = QStringLiteral("é") + QString(70, QLatin1Char('a')) + QStringLiteral("é");
    EXPECT_TRUE(isAllASCII(QStringView(text).sliced(1, 70)));
}

// The history file holds the same text whichever form the record kept it in.
TEST(RecordText, RecordTextsRoundTripThroughTheHistoryFormat) {
    for (const QString& text : {QStringLiteral("line one\nline \"two\"\\"), QStringLiteral("naïve 電話")}) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.contentHash = QStringLiteral("hash");
        entry.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
        entry.text = text;
        const QJsonObject json = entry.toJson();
        EXPECT_EQ(json.value(QStringLiteral("text")).toString(), text);
        const auto decoded =
            ClipboardEntry::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, entry);
        EXPECT_EQ(decoded->text->isASCII(), entry.text->isASCII());
    }
}

// Records read from a history share one copy of each application name.
TEST(InternedTexts, RepeatedNamesShareOneCopy) {
    const QString first = QStringLiteral("Text") + QStringLiteral(" Editor");
    const QString second = QStringLiteral("Text Ed") + QStringLiteral("itor");
    ASSERT_NE(first.constData(), second.constData());
    EXPECT_EQ(InternedTexts::shared(second), InternedTexts::shared(first));
    EXPECT_EQ(InternedTexts::shared(second)->text, second);
    EXPECT_EQ((*OptionalText(second)).constData(), (*OptionalText(first)).constData());

    // The ASCII form is shared only for a text the pool holds: an application's name, never
    // whatever else a record's search text joins to it.
    const QByteArray nameBytes = QByteArray("Text ") + "Editor";
    const QByteArray sameName = QByteArray("Text Ed") + "itor";
    EXPECT_EQ(InternedTexts::sharedASCIIForm(sameName).constData(),
              InternedTexts::sharedASCIIForm(nameBytes).constData());
    const QByteArray note = QByteArray("call Ana ") + "at noon";
    const QByteArray sameNote = QByteArray("call Ana at") + " noon";
    EXPECT_EQ(InternedTexts::sharedASCIIForm(note).constData(), note.constData());
    EXPECT_EQ(InternedTexts::sharedASCIIForm(sameNote).constData(), sameNote.constData());

    const QString longName(InternedTexts::maximumLength + 1, u'x');
    EXPECT_EQ(InternedTexts::shared(longName)->text.constData(), longName.constData());
    EXPECT_NE(InternedTexts::shared(longName), InternedTexts::shared(longName));
}

// An optional text keeps "absent" and "present but empty" apart, however the empty text
// was made, and so does the history format.
TEST(OptionalText, AbsentAndEmptyStayApart) {
    const OptionalText absent;
    const OptionalText fromNull = QString();
    const OptionalText fromEmpty = QStringLiteral("");
    const OptionalText fromOptional = std::optional<QString>(QString());
    EXPECT_FALSE(absent.has_value());
    for (const OptionalText* empty : {&fromNull, &fromEmpty, &fromOptional}) {
        EXPECT_TRUE(empty->has_value());
        EXPECT_TRUE((*empty)->isEmpty());
        EXPECT_EQ(std::optional<QString>(*empty), std::optional<QString>(QString()));
        EXPECT_FALSE(*empty == absent);
    }
    EXPECT_EQ(fromNull, fromEmpty);
    EXPECT_EQ(std::optional<QString>(absent), std::nullopt);
    EXPECT_EQ(absent.value_or(QStringLiteral("x")), QStringLiteral("x"));

    ClipboardEntry entry;
    entry.id = QUuid::createUuid();
    entry.contentHash = QStringLiteral("hash");
    entry.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    entry.text = QStringLiteral("t");
    entry.recognizedText = QString(); // recognition ran and found nothing
    const QJsonObject json = entry.toJson();
    EXPECT_EQ(json.value(QStringLiteral("recognizedText")), QJsonValue(QString()));
    EXPECT_FALSE(json.contains(QStringLiteral("note")));
    const auto decoded = ClipboardEntry::fromJson(json);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->recognizedText.has_value());
    EXPECT_FALSE(decoded->note.has_value());
}

// A shared optional compares with std::optional and with a plain value as an optional
// does: absent equals absent, and a value only an equal present value.
TEST(SharedOptional, ComparesAsAnOptional) {
    const SharedOptional<QString> absent;
    const SharedOptional<QString> present = QStringLiteral("a.png");
    EXPECT_TRUE(absent == std::optional<QString>());
    EXPECT_FALSE(absent == std::optional<QString>(QStringLiteral("a.png")));
    EXPECT_FALSE(present == std::optional<QString>());
    EXPECT_TRUE(present == std::optional<QString>(QStringLiteral("a.png")));
    EXPECT_FALSE(present == std::optional<QString>(QStringLiteral("b.png")));
    EXPECT_TRUE(present == QStringLiteral("a.png"));
    EXPECT_FALSE(absent == QString());
    EXPECT_TRUE(absent == std::nullopt);

    SharedOptional<QString> copy = present; // shares, then gets its own value on a write
    *copy = QStringLiteral("c.png");
    EXPECT_EQ(*present, QStringLiteral("a.png"));
    EXPECT_EQ(*copy, QStringLiteral("c.png"));
}
