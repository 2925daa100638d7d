#include "Persistence/JSONArrayReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace corvalo;

namespace {

FileBytes bytesOf(const QByteArray& text) {
    FileBytes bytes;
    EXPECT_TRUE(bytes.resize(text.size()));
    std::memcpy(bytes.data(), text.constData(), size_t(text.size()));
    return bytes;
}

// The literal's bytes, NUL bytes inside included.
template <qsizetype size> QByteArray withNul(const char (&text)[size]) {
    return QByteArray(text, size - 1);
}

struct Reading {
    JSONArrayReader::Outcome outcome;
    QJsonArray elements;
    QList<QByteArray> json; // each element as the document held it
};

Reading readAll(const QByteArray& text) {
    FileBytes bytes = bytesOf(text);
    Reading reading;
    reading.outcome = JSONArrayReader::read(bytes, [&](QJsonValue element, QByteArrayView json) {
        reading.elements.append(element);
        reading.json.append(json.toByteArray().trimmed());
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
        // Taken by QJsonDocument, which read the history files before, though not strict JSON:
        // raw control characters and NUL inside strings and keys, lenient escapes and numbers.
        "[\"a\tb\"]",
        "[{\"text\": \"line\none\rtwo\"}]",
        withNul("[{\"text\": \"nul \0 inside\"}, 2]"),
        "[\"\x01\x1F\x7F\"]",
        "[{\"key\twith tab\": 1}]",
        R"(["\x \a \' \U \0"])",
        "[.5, 1., -0.0e-0, 1E+2]",
        "[\"\\ud800 lone\", \"\\udc00\\ud800\"]",
        "[123456789012345678901234567890]",
        // Arrays of objects for elements: whole, they are elements like any other.
        R"([[{"a": 1}], [{"b": [{"c": 2}]}]])",
        "[[{\"a\": \"tab\there\"}], {\"b\": 1}]",
        "[{\"a\": 1}, [{\"b\": \"tab\there\"}, {\"c\": 2}], [{\"d\": 3}], 4]",
        "[{\"a\": 1}, [{\"b\": \"tab\there\"}], {\"c\": 2}]\n",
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
        "[\"\\u12G4\"]",
        "[\"a\xFFz\"]",
        "[NaN]",
        R"([{"a": NaN}])",
        "[Infinity]",
        "[+1]",
        "[\v1]",
        withNul("[1]\0"),
        withNul("[\"a\"]  \0\0"),
        "[1,]",
        "[{\"a\": \"b\"}, {\"c\": [1, 2}]",
        R"([[{"a": 1}])",
        "[{\"a\": 1}, [{\"b\": \"tab\there\"}], {\"c\": 2}",
        "[{\"a\": 1}, [{\"b\": \"tab\there\"}], {\"c\": NaN}]",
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
    EXPECT_EQ(JSONArrayReader::read(bytes, [&](const QJsonValue&, QByteArrayView) { return ++taken < 2; }),
              JSONArrayReader::Outcome::stopped);
    EXPECT_EQ(taken, 2);
}

namespace {

// Records as the program writes them: one object per element, pretty-printed, each with
// a nested list of objects (barcodes) that is indented deeper than the elements.
QJsonArray sampleRecords(int count) {
    QJsonArray records;
    for (int index = 0; index < count; ++index) {
        records.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("R%1").arg(index)},
            {QStringLiteral("text"), QStringLiteral("text %1, \u00e9\u4e2d").arg(index)},
            {QStringLiteral("detectedBarcodes"),
             QJsonArray{QJsonObject{{QStringLiteral("payload"), QStringLiteral("p%1").arg(index)}},
                        QJsonObject{{QStringLiteral("payload"), QStringLiteral("q%1").arg(index)}}}}});
    }
    return records;
}

QJsonArray without(QJsonArray records, std::initializer_list<int> indexes) {
    QList<int> descending(indexes);
    std::sort(descending.rbegin(), descending.rend());
    for (const int index : descending) {
        records.removeAt(index);
    }
    return records;
}

// The document with the first occurrence of `from` after `after` replaced. (A record's keys
// are sorted: its barcodes come before its id, its text after.)
QByteArray damaged(QByteArray document, const QByteArray& after, const QByteArray& from,
                   const QByteArray& to) {
    const qsizetype at = document.indexOf(from, document.indexOf(after));
    EXPECT_GE(at, 0) << from.toStdString();
    return document.replace(at, from.size(), to);
}

} // namespace

// A damaged document costs only the element the damage is in: every element before and
// after it is read as the whole-document parser would have read it.
TEST(JSONArrayReaderTest, ReadsEveryElementADamagedDocumentStillHolds) {
    const QJsonArray records = sampleRecords(6);
    const QByteArray document = QJsonDocument(records).toJson(QJsonDocument::Indented);
    struct Case {
        const char* name;
        QByteArray text;
        QJsonArray expected;
    };
    const Case cases[] = {
        {"cut short in an element", document.left(document.indexOf("\"R4\"") + 2), without(records, {4, 5})},
        {"cut short between elements", document.left(document.indexOf("\"R5\"") - 30), without(records, {5})},
        {"cut short after the last element", document.left(document.lastIndexOf(']')), records},
        {"a broken escape", damaged(document, "R2", "text 2", "te\\u00xt 2"), without(records, {2})},
        {"NaN for a value", damaged(document, "R2", "\"text 2, \u00e9", "NaN, \"x"), without(records, {2})},
        {"a lost quote", damaged(document, "R2", "\"text 2", "text 2"), without(records, {2})},
        {"a stray closing bracket", damaged(document, "R0", "\"id\"", "]\"id\""), without(records, {1})},
        {"a damaged nested object", damaged(document, "R2", "\"payload\": \"q3\"", "\"payload\" \"q3\""),
         without(records, {3})},
        {"a lost comma between elements", damaged(document, "R3", "},\n    {", "}\n    {"), records},
        // A stray closing bracket cannot be told from the array's end: what follows is read on.
        {"an object after the array",
         QJsonDocument(records).toJson(QJsonDocument::Compact) + "\n{\"after\": \"the end\"}",
         QJsonArray(records) << QJsonObject{{QStringLiteral("after"), QStringLiteral("the end")}}},
        {"NUL bytes after the array", document + QByteArray(16, '\0'), records},
        {"two damaged elements",
         damaged(damaged(document, "R0", "\"text 0", "NaN, \"x"), "R3", "\"id\"", "\"id\" \"id\""),
         without(records, {0, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text);
        EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_EQ(reading.elements, c.expected);
    }
    // Nothing to salvage.
    for (const QByteArray& nothing :
         {QByteArray(), QByteArray("\n"), QByteArray("[\n"), QByteArray("garbage")}) {
        const Reading reading = readAll(nothing);
        EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_TRUE(reading.elements.isEmpty());
    }
}

// Whether the fast reader or the lenient one meets the fault, early or late in a long
// document, the result is the same: a document QJsonDocument takes is read whole, a
// damaged one loses only its damaged element; each element comes with its own JSON.
TEST(JSONArrayReaderTest, ReadsLongDocumentsWithAFaultAnywhere) {
    const QJsonArray records = sampleRecords(2000);
    const QByteArray document = QJsonDocument(records).toJson(QJsonDocument::Indented);
    ASSERT_GT(document.size(), 300'000);

    const Reading clean = readAll(document);
    ASSERT_EQ(clean.outcome, JSONArrayReader::Outcome::read);
    ASSERT_EQ(clean.json.size(), records.size());
    EXPECT_EQ(QJsonDocument::fromJson(clean.json.at(1234)).object(), records.at(1234).toObject());

    for (const char* id : {"R0", "R1500", "R1999"}) {
        SCOPED_TRACE(id);
        const int index = QByteArray(id).mid(1).toInt();
        // A raw tab: QJsonDocument takes it, so every element is read.
        const QByteArray withTab = damaged(document, id, QByteArray("text ") + (id + 1), "tab\there");
        QJsonArray tabbed = records;
        QJsonObject changed = tabbed.at(index).toObject();
        changed[QStringLiteral("text")] = QStringLiteral("tab\there, \u00e9\u4e2d");
        tabbed[index] = changed;
        const Reading tabReading = readAll(withTab);
        EXPECT_EQ(tabReading.outcome, JSONArrayReader::Outcome::read);
        EXPECT_EQ(tabReading.outcome, wholeDocumentOutcome(withTab));
        EXPECT_EQ(tabReading.elements, tabbed);

        // A NaN: that element alone is lost.
        const QByteArray withNaN = damaged(document, id, QByteArray("\"text ") + (id + 1), "NaN, \"x");
        const Reading nanReading = readAll(withNaN);
        EXPECT_EQ(nanReading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_EQ(nanReading.elements, without(records, {index}));
    }
}

namespace {

// An element as a word: a record by its id, an array by its elements, anything else as
// compact JSON.
std::string described(const QJsonValue& element) {
    if (element[QStringLiteral("id")].isString()) {
        return element[QStringLiteral("id")].toString().toStdString();
    }
    if (element.isArray()) {
        std::string text = "[";
        for (const QJsonValue& inner : element.toArray()) {
            text += (text.size() > 1 ? "," : "") + described(inner);
        }
        return text + "]";
    }
    return QJsonDocument(QJsonArray{element}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}

std::vector<std::string> described(const QJsonArray& elements) {
    std::vector<std::string> words;
    for (const QJsonValue& element : elements) {
        words.push_back(described(element));
    }
    return words;
}

// "R3" to "R7".
std::vector<std::string> ids(int first, int last) {
    std::vector<std::string> words;
    for (int index = first; index <= last; ++index) {
        words.push_back("R" + std::to_string(index));
    }
    return words;
}

std::vector<std::string> operator+(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// The document with text inserted just before the opening brace of the element at `index`.
QByteArray insertedBeforeElement(QByteArray document, int index, const QByteArray& text) {
    const qsizetype at =
        document.indexOf("{\"detectedBarcodes\"") >= 0
            ? document.indexOf("{\"detectedBarcodes\":[{\"payload\":\"p" + QByteArray::number(index) + "\"")
            : document.indexOf("\n    {\n        \"detectedBarcodes\": [\n            {\n"
                               "                \"payload\": \"p" +
                               QByteArray::number(index) + "\"") +
                  5;
    EXPECT_GE(at, 5) << index;
    return document.insert(at, text);
}

} // namespace

// A stray opening bracket costs only the element it is in, however much of the file its
// level would take in: an element still open at the array's end, or an array of objects in
// a document that turns out damaged, is read again from just after its start; a record
// that starts its line at the records' indentation ends a damaged element; a second array's
// records are read on. Beside each row, what two earlier readers handed on: every
// undamaged element they found is still found.
TEST(JSONArrayReaderTest, FindsTheRecordsAStrayOpeningBracketWouldHide) {
    const QJsonArray six = sampleRecords(6);
    const QByteArray indented = QJsonDocument(six).toJson(QJsonDocument::Indented);
    const QByteArray oneLine = QJsonDocument(six).toJson(QJsonDocument::Compact);
    const QJsonArray twelve = sampleRecords(12);
    const QByteArray twelveIndented = QJsonDocument(twelve).toJson(QJsonDocument::Indented);
    const QByteArray twelveOneLine = QJsonDocument(twelve).toJson(QJsonDocument::Compact);
    QJsonArray firstSix;
    QJsonArray lastSix;
    for (qsizetype index = 0; index < twelve.size(); ++index) {
        (index < 6 ? firstSix : lastSix).append(twelve.at(index));
    }
    struct Case {
        const char* name;
        QByteArray text;
        QJsonArray expected; // each undamaged element, parsed alone
        // What earlier readers handed on: the one that searched for the next element after a
        // fault, and the one-pass scan that read nothing again.
        std::vector<std::string> earlierSearch;
        std::vector<std::string> earlierScan;
    };
    const Case cases[] = {
        {"a stray brace in an array value, on one line",
         R"([{"a":[1{,"b":2},{"c":3},{"d":4}])",
         QJsonArray{QJsonObject{{"c", 3}}, QJsonObject{{"d", 4}}},
         {R"({"c":3})", R"({"d":4})"},
         {}},
        {"a stray bracket and brace for a value, as the program lays records out",
         damaged(indented, "R1", "\"id\": \"R2\"", "\"id\": [1{"), without(six, {2}), ids(0, 1) + ids(3, 5),
         ids(0, 1)},
        {"a stray bracket and brace for a value, the file cut short later, as the program lays records out",
         [&] {
             const QByteArray text = damaged(indented, "R1", "\"id\": \"R2\"", "\"id\": [1{");
             return text.left(text.indexOf("\"R5\""));
         }(),
         without(six, {2, 5}),
         {"R0", "R1", "R3", "R4"},
         ids(0, 1)},
        {"a stray bracket and brace for a value, on one line",
         damaged(oneLine, "R1", "\"id\":\"R2\"", "\"id\":[1{"), without(six, {2}),
         ids(0, 1) + std::vector<std::string>{R"({"payload":"q2"})"}, ids(0, 1)},
        {"a lost comma before an array of objects",
         R"([{"a":1}[{"b":2},{"c":3}])",
         QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}}, QJsonObject{{"c", 3}}},
         {R"({"a":1})"},
         {R"({"a":1})", R"([{"b":2},{"c":3}])"}},
        {"a stray bracket before record 6 of 12", insertedBeforeElement(twelveIndented, 5, "["), twelve,
         ids(0, 4) + std::vector<std::string>{"[R5,R6,R7,R8,R9,R10,R11]"},
         ids(0, 4) + std::vector<std::string>{"[R5,R6,R7,R8,R9,R10,R11]"}},
        {"a stray bracket on a line of its own before record 6 of 12",
         insertedBeforeElement(twelveIndented, 5, "[\n    "), twelve,
         ids(0, 4) + std::vector<std::string>{"[R5,R6,R7,R8,R9,R10,R11]"},
         ids(0, 4) + std::vector<std::string>{"[R5,R6,R7,R8,R9,R10,R11]"}},
        {"a stray bracket before record 6 of 12, on one line", insertedBeforeElement(twelveOneLine, 5, "["),
         twelve, ids(0, 4) + std::vector<std::string>{"[R5,R6,R7,R8,R9,R10,R11]"},
         ids(0, 4) + std::vector<std::string>{"[R5,R6,R7,R8,R9,R10,R11]"}},
        // (A raw tab in the first record, which QJsonDocument takes, has the scan read the
        // whole file, the records' indentation included.)
        {"a stray bracket before record 6 of 12, record 7 damaged",
         damaged(damaged(insertedBeforeElement(twelveIndented, 5, "["), "R6", "\"text\":", "\"text\""), "R0",
                 "text 0", "tab\there 0"),
         without(twelve, {6}), ids(0, 4) + ids(7, 11), ids(0, 5) + ids(7, 11)},
        {"two opening brackets at the start",
         "[" + twelveIndented,
         twelve,
         {"[R0,R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11]"},
         {"[R0,R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11]"}},
        {"two opening brackets at the start, on one line",
         "[" + twelveOneLine,
         twelve,
         {"[R0,R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11]"},
         {"[R0,R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11]"}},
        {"two arrays one after the other",
         QJsonDocument(firstSix).toJson(QJsonDocument::Indented) +
             QJsonDocument(lastSix).toJson(QJsonDocument::Indented),
         twelve, ids(0, 5), ids(0, 5) + std::vector<std::string>{"[R6,R7,R8,R9,R10,R11]"}},
        {"two arrays one after the other, on one line",
         QJsonDocument(firstSix).toJson(QJsonDocument::Compact) +
             QJsonDocument(lastSix).toJson(QJsonDocument::Compact),
         twelve, ids(0, 5), ids(0, 5) + std::vector<std::string>{"[R6,R7,R8,R9,R10,R11]"}},
        {"an array of objects, the document damaged after it but closed",
         R"([{"id":"R0"},[{"id":"R1"}],{"id":"R2","x":NaN},{"id":"R3"}])",
         QJsonArray{QJsonObject{{"id", "R0"}}, QJsonArray{QJsonObject{{"id", "R1"}}},
                    QJsonObject{{"id", "R3"}}},
         {"R0", "[R1]", "R3"},
         {"R0", "[R1]", "R3"}},
        {"brackets that close nothing after a record",
         damaged(oneLine, "R0", "},{\"detectedBarcodes\"",
                 "},x{\"a\":{\"a\":{\"a\":{]]]]]]]]]]]]]]]]]]]]]]]]]]]]],{\"detectedBarcodes\""),
         six,
         {"R0", R"({"payload":"q1"})"},
         ids(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text);
        EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_EQ(described(reading.elements), described(c.expected));
        for (const auto* earlier : {&c.earlierSearch, &c.earlierScan}) {
            for (const std::string& found : *earlier) {
                const auto expected = described(c.expected);
                const bool undamaged = std::find(expected.begin(), expected.end(), found) != expected.end();
                EXPECT_TRUE(!undamaged || std::ranges::count(described(reading.elements), found) == 1)
                    << found;
            }
        }
    }
}

namespace {

// Records with nested objects and arrays, and strings that hold brackets, quotes and commas.
QList<QByteArray> hostileRecords(int count, QJsonDocument::JsonFormat format) {
    QList<QByteArray> records;
    for (int index = 0; index < count; ++index) {
        const QJsonObject record{
            {QStringLiteral("id"), QStringLiteral("R%1").arg(index)},
            {QStringLiteral("note"), QStringLiteral("a {b} [c] \"d\", e: \\ f %1").arg(index)},
            {QStringLiteral("storageBytes"), 100 + index},
            {QStringLiteral("text"), QStringLiteral("text %1, \u00e9").arg(index)},
            {QStringLiteral("detectedBarcodes"),
             QJsonArray{QJsonObject{{QStringLiteral("payload"), QStringLiteral("p%1").arg(index)}},
                        QJsonObject{{QStringLiteral("payload"), QStringLiteral("q%1").arg(index)}}}}};
        records.append(QJsonDocument(record).toJson(format).trimmed());
    }
    return records;
}

// The layouts a history file may have: as the program writes it, on one line, with CRLF
// line ends, indented with tabs, and each element after the first inline after the comma.
struct Layout {
    const char* name;
    QJsonDocument::JsonFormat format;
    QByteArray beforeElement; // before every element
    QByteArray beforeLater;   // before every element but the first, instead
    QByteArray beforeEnd;

    QByteArray document(const QList<QByteArray>& elements) const {
        QByteArray text = "[";
        for (qsizetype index = 0; index < elements.size(); ++index) {
            text += (index == 0 ? beforeElement : beforeLater) + indented(elements.at(index)) +
                    (index + 1 < elements.size() ? "," : "");
        }
        return adapted(text + beforeEnd + "]\n");
    }
    QByteArray indented(QByteArray element) const {
        return format == QJsonDocument::Indented && beforeLater == beforeElement
                   ? element.replace("\n", "\n    ")
                   : element;
    }
    QByteArray adapted(QByteArray text) const {
        if (QByteArray(name) == "CRLF") {
            text.replace("\n", "\r\n");
        } else if (QByteArray(name) == "tabs") {
            text.replace("    ", "\t");
        }
        return text;
    }
};

const Layout layouts[] = {
    {"indented", QJsonDocument::Indented, "\n    ", "\n    ", "\n"},
    {"one line", QJsonDocument::Compact, "", "", ""},
    {"CRLF", QJsonDocument::Indented, "\n    ", "\n    ", "\n"},
    {"tabs", QJsonDocument::Indented, "\n    ", "\n    ", "\n"},
    {"first on a line, the others inline", QJsonDocument::Indented, "\n", "", "\n"},
};

// The elements that would decode as records (they have an id): what is left of a damaged
// element, its own nested objects included, never does.
QJsonArray records(const QJsonArray& elements) {
    QJsonArray found;
    for (const QJsonValue& element : elements) {
        if (element[QStringLiteral("id")].isString()) {
            found.append(element);
        }
    }
    return found;
}

// A change at the first occurrence of `from` in the element.
QByteArray replacedIn(QByteArray element, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = element.indexOf(from);
    EXPECT_GE(at, 0) << from.toStdString();
    return element.replace(at, from.size(), to);
}

} // namespace

// Whatever the layout and wherever the damage, the elements the damage did not touch are read,
// in order, as QJsonDocument reads each of them alone; the damaged element alone is lost.
// Stray bytes between elements cost nothing and add nothing.
TEST(JSONArrayReaderTest, ADamagedDocumentCostsOnlyTheDamagedElementInEveryLayout) {
    constexpr int count = 7;
    // What breaks one element: a change at the first occurrence of a text in it.
    struct ElementDamage {
        const char* name;
        QByteArray from;
        QByteArray to;
        bool last = false; // the last occurrence instead
    };
    const ElementDamage elementDamages[] = {
        {"a broken escape", "text ", "te\\u0Gxt "},
        {"NaN for a value", "\"text ", "NaN, \"x"},
        {"a lost opening quote of a value", "\"text ", "text "},
        {"a lost closing quote of a value", "R%1\"", "R%1"},
        {"a lost closing quote of the last value", "\u00e9\"", "\u00e9"},
        {"a lost opening quote of a key", "\"note\"", "note\""},
        {"a lost closing quote of a key", "\"storageBytes\"", "\"storageBytes"},
        {"a quote unescaped inside a string of brackets", "[c] \\\"d", "[c] \"d"},
        {"a stray closing bracket inside", "\"id\"", "]\"id\""},
        {"a stray closing brace inside", "\"note\"", "}\"note\""},
        {"a stray closing brace before a nested array", "\"detectedBarcodes\"", "}\"detectedBarcodes\""},
        {"a lost colon in a nested object", "\"payload\":", "\"payload\""},
        {"a lost colon before a number", "\"storageBytes\":", "\"storageBytes\""},
        {"a lost closing bracket of a nested array", "}\n    ]", "}\n    "},
        {"a lost closing brace", "}", "", true},
        {"a lost opening brace", "{", ""},
    };
    // What lies between two elements.
    const QByteArray strays[] = {"}", "]", "x", " // c", "}}", ",", QByteArray("\0\0", 2), "{", "]]", ",]"};

    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const QList<QByteArray> elements = hostileRecords(count, layout.format);
        QJsonArray parsed;
        for (const QByteArray& element : elements) {
            parsed.append(QJsonDocument::fromJson(layout.adapted(element)).object());
        }
        ASSERT_EQ(readAll(layout.document(elements)).elements, parsed);

        for (const int damagedIndex : {0, count / 2, count - 1}) {
            SCOPED_TRACE(damagedIndex);
            for (const ElementDamage& damage : elementDamages) {
                SCOPED_TRACE(damage.name);
                QList<QByteArray> changed = elements;
                const QByteArray index = QByteArray::number(damagedIndex);
                QByteArray from = QByteArray(damage.from).replace("%1", index);
                QByteArray to = QByteArray(damage.to).replace("%1", index);
                if (layout.format == QJsonDocument::Compact) {
                    from.replace("\n    ", "");
                    to.replace("\n    ", "");
                    from.replace("\n", "");
                }
                QByteArray& element = changed[damagedIndex];
                if (damage.last) {
                    element.replace(element.lastIndexOf(from), from.size(), to);
                } else {
                    element = replacedIn(element, from, to);
                }
                const Reading reading = readAll(layout.document(changed));
                EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
                EXPECT_EQ(records(reading.elements), without(parsed, {damagedIndex}));
            }
            for (const QByteArray& stray : strays) {
                SCOPED_TRACE(stray.toStdString());
                // Before the comma after the element, and after the comma before it.
                QList<QByteArray> after = elements;
                after[damagedIndex] += stray;
                QList<QByteArray> before = elements;
                before[damagedIndex].prepend(stray);
                for (const QList<QByteArray>& changed : {after, before}) {
                    const Reading reading = readAll(layout.document(changed));
                    EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
                    EXPECT_EQ(reading.elements, parsed);
                }
            }
            // Cut short inside the element: those before it are read.
            const QByteArray whole = layout.document(elements);
            const QByteArray cut = whole.left(whole.indexOf("\"R" + QByteArray::number(damagedIndex) + "\""));
            const Reading cutReading = readAll(cut);
            EXPECT_EQ(cutReading.outcome, JSONArrayReader::Outcome::notJSON);
            QJsonArray before = parsed;
            while (before.size() > damagedIndex) {
                before.removeLast();
            }
            EXPECT_EQ(cutReading.elements, before);
        }
        // No opening bracket; no closing bracket; neither, with elements one after another.
        const QByteArray whole = layout.document(elements);
        for (const QByteArray& text :
             {whole.mid(1), whole.left(whole.lastIndexOf(']')), layout.adapted(elements.join("\n"))}) {
            const Reading reading = readAll(text);
            EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
            EXPECT_EQ(reading.elements, parsed);
        }
    }
}

// A byte that is no UTF-8, in any layout and wherever it is, costs only itself: it reads as
// U+FFFD, and the document is not read as whole (so that it is kept as it was).
TEST(JSONArrayReaderTest, AByteThatIsNoUTF8CostsOnlyItself) {
    constexpr int count = 7;
    const struct {
        const char* name;
        QByteArray bytes;
    } damages[] = {
        {"a lone continuation byte", "\x80"},  {"a lead byte cut short", "\xE4\xB8"},
        {"an overlong slash", "\xC0\xAF"},     {"a surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const QList<QByteArray> elements = hostileRecords(count, layout.format);
        for (const auto& damage : damages) {
            SCOPED_TRACE(damage.name);
            for (const int damagedIndex : {0, count - 1}) {
                QList<QByteArray> changed = elements;
                changed[damagedIndex] =
                    replacedIn(changed[damagedIndex], "text ", "te" + damage.bytes + "xt ");
                QJsonArray expected;
                for (const QByteArray& element : changed) {
                    expected.append(
                        QJsonDocument::fromJson(QString::fromUtf8(layout.adapted(element)).toUtf8())
                            .object());
                }
                ASSERT_TRUE(expected.at(damagedIndex)[QStringLiteral("text")].toString().contains(
                    QChar::ReplacementCharacter));
                const Reading reading = readAll(layout.document(changed));
                EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
                EXPECT_EQ(reading.elements, expected);
            }
        }
    }
}

// A damaged document on one line: nested objects stay inside their element.
TEST(JSONArrayReaderTest, NeverHandsOnANestedValueAsAnElement) {
    const Reading reading =
        readAll(R"([{"id":"a"} {"id":"b"},{"id":"c","files":[{"p":1},{"p":2}]},{"id":"d"}])");
    EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
    QStringList ids;
    for (const QJsonValue& element : reading.elements) {
        ids.append(element[QStringLiteral("id")].toString());
    }
    EXPECT_EQ(ids, (QStringList{"a", "b", "c", "d"}));
}

namespace {

// The document with `text` inserted just after the id of each record named.
QByteArray insertedAfterIds(QByteArray document, std::initializer_list<int> indexes, const QByteArray& text) {
    QList<int> descending(indexes);
    std::sort(descending.rbegin(), descending.rend());
    for (const int index : descending) {
        const QByteArray id = "\"R" + QByteArray::number(index) + "\",";
        const qsizetype at = document.indexOf(id);
        EXPECT_GE(at, 0) << index;
        document.insert(at + id.size(), text);
    }
    return document;
}

} // namespace

// Damage inside a record's nested lists (barcodes, entities, files) costs that record
// alone: the records after it are not cut at their own nested objects, a bracket flood of
// any depth ends with the record it is in, and a file cut short just after a nested list
// hands on nothing of that list.
TEST(JSONArrayReaderTest, DamageInNestedListsCostsOnlyItsRecord) {
    const QJsonArray forty = sampleRecords(40);
    const QByteArray oneLine = QJsonDocument(forty).toJson(QJsonDocument::Compact);
    const QByteArray indented = QJsonDocument(forty).toJson(QJsonDocument::Indented);
    const QByteArray flood = "\"x\":[[[[[[[[[[,";
    // From inside a barcode of the last record but two to inside the text of the next: the
    // last record stands in that barcode list, which the array's end closes.
    const QByteArray lastButOneLost =
        oneLine.left(oneLine.indexOf("\"q37\"") + 3) + oneLine.mid(oneLine.indexOf("\"text 38") + 7);
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the head of a record lost, up to inside its barcodes, as the program lays records out",
         "[\n    {\n        \"id\": \"R0\"\n    },\n"
         "            {\n                \"payload\": p1\n            }\n        ],\n        \"id\": "
         "\"R1\"\n    },\n"
         "    {\n        \"detectedBarcodes\": [\n            {\n                \"payload\": \"p2\"\n       "
         "     }\n"
         "        ],\n        \"id\": \"R2\"\n    },\n"
         "    {\n        \"detectedBarcodes\": [\n            {\n                \"payload\": \"p3\"\n       "
         "     }\n"
         "        ],\n        \"id\": \"R3\"\n    }\n]\n",
         {"R0", "R2", "R3"}},
        {"cut short just after a nested list",
         R"([ {"id":"R0"}, {"id":"R1","semanticMetadata":{"entities":[{"kind":"url"}])",
         {"R0"}},
        {"cut short just after a nested list, a stray bracket in an earlier record",
         R"([{"id":"R0","a":1},{"id":"R1","a":2,"t":"a"]},{"id":"R2","a":3},)"
         R"({"id":"R3","a":4,"semanticMetadata":{"entities":[{"kind":"url"}])",
         {"R0", "R2"}},
        {"cut short just after a nested list, as the program lays records out",
         indented.left(indented.indexOf("],", indented.indexOf("\"q3\"")) + 1), ids(0, 2)},
        {"bracket floods in three records, on one line", insertedAfterIds(oneLine, {6, 18, 30}, flood),
         ids(0, 5) + ids(7, 17) + ids(19, 29) + ids(31, 39)},
        {"bracket floods in three records, as the program lays records out",
         insertedAfterIds(indented, {6, 18, 30}, flood), ids(0, 5) + ids(7, 17) + ids(19, 29) + ids(31, 39)},
        {"a flood deeper than a record, on one line",
         insertedAfterIds(oneLine, {6}, "\"x\":" + QByteArray(300, '[') + ","), ids(0, 5) + ids(7, 39)},
        {"a range lost from inside a nested list to the last record but one, on one line", lastButOneLost,
         ids(0, 36) + ids(39, 39)},
        // Nothing is read whole before the damage: the records' shape comes from the
        // records the first one swallowed, not from its barcodes beside them.
        {"the first record lost the end of its barcodes and its own, the others standing in that list",
         oneLine.left(oneLine.indexOf("{\"payload\":\"q0\"}") + 16) +
             oneLine.mid(oneLine.indexOf(",{\"detectedBarcodes\":[{\"payload\":\"p1\"")),
         ids(1, 39)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text);
        EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_EQ(described(reading.elements), c.expected);
    }
}

// After damage, what a broken record held is told from the records it swallowed by where
// each object stands: a comma joins a record to the records after it or the array's end,
// and a list that a member's name opens or closes holds that record's own objects.
TEST(JSONArrayReaderTest, TellsSwallowedRecordsByWhereTheyStand) {
    const QByteArray zeros(6, '\0');
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the first record lost its text's closing quote, the one record after it",
         "[\n    {\n        \"id\": \"R0\",\n        \"text\": \"\n    },\n    {\n        \"id\": \"R1\",\n"
         "        \"text\": \"b\"\n    }\n]\n",
         {"R1"}},
        // The broken record's barcodes outnumber the records found whole; the file is cut
        // short after the record it swallowed.
        {"a broken record's own list outnumbers the records",
         R"([{"id":"R0","text":"a"},{"id":"R1","text":"b"},)"
         R"({"id":"R2","codes":[{"p":1},{"p":2},{"p":3}],"text":"lost quote},)"
         R"({"id":"R3","text":"c"},{"id":"R4","text":")",
         {"R0", "R1", "R3"}},
        {"a backslash just before the lost part took the next record's brace",
         R"([{"id":"R0","text":"a"},{"id":"R1","text":"\"d\{"id":"R2","text":"b"},{"id":"R3","text":"c"}])",
         {"R0", "R2", "R3"}},
        {"zeroed bytes took a quote, and the records after stand in a list a lost bracket ends",
         R"([{"id":"R0","pinned":true,"text":"a"},{"id":"R1","files":[{"path":"/home/u/R1 [2)" + zeros +
             R"(1","text":"t"},{"id":"R2","pinned":true,"text":"b"},{"id":"R3","pinned":true,"text":"c"}]])",
         {"R0", "R2", "R3"}},
        {"a member's name before the first record, the second broken",
         R"(["x": [{"id":"R0","text":"a"},{"id":"R1","pinned":tue,"text":"b"}])",
         {"R0"}},
        {"the first record lost its opening brace, as the program lays records out",
         "[\n            \"id\": \"R0\",\n        \"text\": \"a\"\n    },\n    {\n        \"codes\": [\n"
         "            {\n                \"p\": 1\n            }\n        ],\n        \"id\": \"R1\"\n    "
         "},\n"
         "    {\n        \"id\": \"R2\"\n    }\n]\n",
         {"R1", "R2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text);
        EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_EQ(described(reading.elements), c.expected);
    }

    // The same file whose brackets still close is one QJsonDocument reads whole: so is it read.
    const QByteArray stillWhole =
        R"([{"id":"R0","pinned":true,"text":"a"},{"id":"R1","files":[{"path":"/home/u/R1 [2)" + zeros +
        R"(1","text":"t"},{"id":"R2","pinned":true,"text":"b"},{"id":"R3","pinned":true,"text":"c"}]}])";
    const Reading whole = readAll(stillWhole);
    EXPECT_EQ(whole.outcome, JSONArrayReader::Outcome::read);
    EXPECT_EQ(whole.elements, QJsonDocument::fromJson(stillWhole).array());

    // Zeroed bytes that swallowed no record leave the record they are in as it reads.
    const Reading zeroedText =
        readAll(R"([{"id":"R0","text":"ab)" + zeros + R"(cd"},{"id":"R1","text":"b"}])");
    EXPECT_EQ(described(zeroedText.elements), (std::vector<std::string>{"R0", "R1"}));
}

namespace {

// Records each holding a list of its own revisions, which have a record's id and text.
QJsonArray recordsWithRevisions(int count) {
    QJsonArray records;
    for (int index = 0; index < count; ++index) {
        QJsonArray revisions;
        for (int revision = 0; revision < 3; ++revision) {
            revisions.append(
                QJsonObject{{QStringLiteral("id"), QStringLiteral("R%1.%2").arg(index).arg(revision)},
                            {QStringLiteral("text"), QStringLiteral("revision %1").arg(revision)}});
        }
        records.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("R%1").arg(index)},
                                   {QStringLiteral("text"), QStringLiteral("text %1").arg(index)},
                                   {QStringLiteral("revisions"), revisions}});
    }
    return records;
}

} // namespace

// Damage the grammar cannot see (a broken escape) beside records whose lists hold objects
// of a record's shape, and damage that leaves a record's barcodes whole after what is left
// of it: the record is lost, and none of its objects is handed on.
TEST(JSONArrayReaderTest, ARecordsOwnObjectsStayItsOwnAfterDamage) {
    for (const auto format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        SCOPED_TRACE(format == QJsonDocument::Indented ? "indented" : "one line");
        const QJsonArray withRevisions = recordsWithRevisions(8);
        const QJsonArray withBarcodes = sampleRecords(8);
        const QByteArray revisions = QJsonDocument(withRevisions).toJson(format);
        const QByteArray barcodes = QJsonDocument(withBarcodes).toJson(format);
        const QByteArray list =
            format == QJsonDocument::Indented ? "\"detectedBarcodes\": [" : "\"detectedBarcodes\":[";
        const struct {
            const char* name;
            QByteArray text;
            QJsonArray records;
        } cases[] = {
            {"a broken escape", damaged(revisions, "\"R3\"", "text 3", "text \\u0Z3"), withRevisions},
            // (The keys are sorted: the barcodes come before the record's id.)
            {"a byte for the list's bracket", damaged(barcodes, "\"R2\"", list, "\"detectedBarcodes\": x"),
             withBarcodes},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Reading reading = readAll(c.text);
            EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
            EXPECT_EQ(reading.elements, without(c.records, {3}));
        }
    }
}
