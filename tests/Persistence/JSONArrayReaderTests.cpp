#include "Persistence/JSONArrayReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <gtest/gtest.h>

using namespace corvalo;

namespace {

FileBytes bytesOf(const QByteArray& text) {
    FileBytes bytes;
    EXPECT_TRUE(bytes.resize(text.size()));
    std::memcpy(bytes.data(), text.constData(), size_t(text.size()));
    return bytes;
}

struct Reading {
    JSONArrayReader::Outcome outcome;
    QJsonArray elements;
};

Reading readAll(const QByteArray& text) {
    FileBytes bytes = bytesOf(text);
    Reading reading;
    reading.outcome = JSONArrayReader::read(bytes, [&](QJsonValue element) {
        reading.elements.append(element);
        return true;
    });
    return reading;
}

// What reading the whole document at once makes of it.
JSONArrayReader::Outcome wholeDocumentOutcome(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        return JSONArrayReader::Outcome::notJSON;
    }
    return document.isArray() ? JSONArrayReader::Outcome::read : JSONArrayReader::Outcome::notArray;
}

} // namespace

// The element reader accepts and refuses exactly what the whole-document parser does, and
// its elements are the same values.
TEST(JSONArrayReaderTest, ReadsWhatTheWholeDocumentParserReads) {
    const QByteArray documents[] = {
        R"([{"id": "a", "text": "x"}, {"id": "b", "extra": {"kept": [1, 2.5, null]}}])",
        "[]",
        "  \n[ ]\t\n",
        "\xEF\xBB\xBF[1, 2]",
        R"([1, -0, 1.5e3, "s\u00e9\n\"q\"", true, false, null, [], {}, [[["deep"]]]])",
        R"([{"a": 1, "a": 2}])",
        "[\"\xC3\xA9\xF0\x9F\x98\x80\"]",
        // refused
        "",
        "   ",
        "[1, 2,]",
        "[1 2]",
        "[1: 2]",
        "[1] x",
        "[1][2]",
        "[{\"a\": 1}",
        R"([{"a": }])",
        R"([{"a" 1}])",
        R"([{"a": 1}}])",
        "[01]",
        "[1e999]",
        "[tru]",
        "[\"\xC0\x80\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"unterminated]",
        "[\"bad escape \\x\"]",
        // not arrays
        R"({"a": [1]})",
        R"("text")",
        "5",
        R"({"a": )",
    };
    for (const QByteArray& document : documents) {
        SCOPED_TRACE(document.toStdString());
        const Reading reading = readAll(document);
        const auto expected = wholeDocumentOutcome(document);
        EXPECT_EQ(reading.outcome, expected);
        if (expected == JSONArrayReader::Outcome::read) {
            EXPECT_EQ(reading.elements, QJsonDocument::fromJson(document).array());
        }
    }
}

// Pages behind the element being read are handed back while reading goes on; the elements
// after them still read whole.
TEST(JSONArrayReaderTest, ReadsADocumentOfManyPagesElementByElement) {
    QJsonArray records;
    for (int index = 0; index < 400; ++index) {
        records.append(
            QJsonObject{{QStringLiteral("index"), index},
                        {QStringLiteral("text"), QString(5000 + index, QChar(u'a' + index % 26))}});
    }
    const QByteArray document = QJsonDocument(records).toJson(QJsonDocument::Indented);
    ASSERT_GT(document.size(), 2'000'000);
    const Reading reading = readAll(document);
    EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::read);
    EXPECT_EQ(reading.elements, records);
}

TEST(JSONArrayReaderTest, StopsWhenAsked) {
    FileBytes bytes = bytesOf("[1, 2, 3]");
    int taken = 0;
    EXPECT_EQ(JSONArrayReader::read(bytes, [&](const QJsonValue&) { return ++taken < 2; }),
              JSONArrayReader::Outcome::stopped);
    EXPECT_EQ(taken, 2);
}
