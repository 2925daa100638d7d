// Damaged histories in the program's own layout, written by its own record encoder: the
// reader finds the records by the lines each stands on, so damage costs the record it is in
// and never hands on an object nested in one.
#include "Models/ClipboardEntry.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/RecordListEncoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstring>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

using namespace corvalo;

namespace {

// Texts with the eight members every plain text copy has; `barcodes[i]` barcodes make
// record i an image.
QList<ClipboardEntry> records(int count, const QList<int>& barcodes = {}) {
    QList<ClipboardEntry> list;
    for (int index = 0; index < count; ++index) {
        ClipboardEntry entry;
        entry.id = QUuid::fromString(
            QStringLiteral("00000000-0000-0000-0000-%1").arg(index, 12, 10, QLatin1Char('0')));
        entry.contentHash = QString(64, QLatin1Char('a' + index % 6));
        entry.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 - index * 60, QTimeZone::utc());
        entry.storageBytes = 7;
        const int codes = index < barcodes.size() ? barcodes.at(index) : 0;
        if (codes > 0) {
            entry.kind = ClipboardEntryKind::image;
            entry.imageFilename = QStringLiteral("%1.png").arg(index);
            QList<DetectedBarcode> found;
            for (int code = 0; code < codes; ++code) {
                found.append({QStringLiteral("code %1 of R%2, {\"a\": [1]}").arg(code).arg(index),
                              QStringLiteral("QR")});
            }
            entry.detectedBarcodes = found;
        } else {
            entry.text = QStringLiteral("item %1: {\"a\": [1, 2]} and \"quotes\"").arg(index);
        }
        list.append(entry);
    }
    return list;
}

QByteArray written(const QList<ClipboardEntry>& list) {
    return RecordListEncoder<ClipboardEntry>::encode(list);
}

struct Reading {
    JSONArrayReader::Outcome outcome;
    // "R<n>" for each element that is record n exactly as written, else its JSON.
    std::vector<std::string> elements;
};

Reading readAll(const QByteArray& text, const QList<ClipboardEntry>& list) {
    FileBytes bytes;
    EXPECT_TRUE(bytes.resize(text.size()));
    std::memcpy(bytes.data(), text.constData(), size_t(text.size()));
    Reading reading;
    reading.outcome = JSONArrayReader::read(bytes, [&](QJsonValue element, QByteArrayView) {
        std::string described =
            QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact).toStdString();
        for (qsizetype index = 0; index < list.size(); ++index) {
            if (element == QJsonValue(list.at(index).toJson())) {
                described = "R" + std::to_string(index);
            }
        }
        reading.elements.push_back(described);
        return true;
    });
    return reading;
}

// "R<first>" to "R<last>", leaving out `skipped`.
std::vector<std::string> ids(int first, int last, int skipped = -1) {
    std::vector<std::string> words;
    for (int index = first; index <= last; ++index) {
        if (index != skipped) {
            words.push_back("R" + std::to_string(index));
        }
    }
    return words;
}

// A damaged history and the elements reading it must hand on.
struct Case {
    const char* name;
    QByteArray text;
    std::vector<std::string> expected;
};

// Each case is read as damaged, with exactly the elements it expects.
void expectEachReading(std::span<const Case> cases, const QList<ClipboardEntry>& list) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readAll(c.text, list);
        EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
        EXPECT_EQ(reading.elements, c.expected);
    }
}

// Where record `index`'s opening line starts, and where its closing line starts.
qsizetype openingLine(const QByteArray& text, int index) {
    qsizetype at = 0;
    for (int seen = 0; seen <= index; ++seen) {
        at = text.indexOf("\n    {\n", at) + 1;
    }
    return at;
}
qsizetype closingLine(const QByteArray& text, int index) {
    return text.indexOf("\n    }", openingLine(text, index)) + 1;
}

} // namespace

// The cases where an earlier reader lost the whole history or traded records for the
// objects nested in them.
TEST(RecordLinesTest, DamageInTheFirstRecordCostsOnlyThatRecord) {
    const QList<ClipboardEntry> texts = records(8);
    const QByteArray file = written(texts);
    QByteArray fragmentOnItsLine = file;
    fragmentOnItsLine.insert(openingLine(file, 0) + 6, "{\"a\": [{");
    QByteArray fragmentAfterTheBrace = file;
    fragmentAfterTheBrace.insert(openingLine(file, 0) + 5, "{\"a\": [{");
    QByteArray cutFromTheList = file;
    const qsizetype list = file.indexOf("\"fileURLs\": [") + 13;
    cutFromTheList.remove(list, openingLine(file, 1) - list);
    const Case cases[] = {
        // The object the fragment opens holds the record's members up to its closing line.
        {"a fragment inserted on the line after the first record's brace", fragmentOnItsLine, ids(0, 7)},
        {"a fragment inserted just after the first record's brace", fragmentAfterTheBrace, ids(0, 7)},
        {"the first record cut from inside its list to the next record's line", cutFromTheList, ids(1, 7)},
    };
    expectEachReading(cases, texts);
}

// Deleting from any byte of a record to the start of a later record's opening or closing
// line costs the records it took bytes of, and hands on none of their barcodes. (What is
// left of a record whose head met another's closing line may still parse: it is handed on,
// and kept aside as a record that does not decode.)
TEST(RecordLinesTest, ACutFromAnyByteOfARecordToALaterRecordLineCostsOnlyWhatItTook) {
    const QList<ClipboardEntry> images = records(4, {3, 2, 0, 2});
    const QByteArray file = written(images);
    for (const bool toTheClosingLine : {false, true}) {
        const qsizetype end = toTheClosingLine ? closingLine(file, 2) : openingLine(file, 2);
        for (qsizetype from = openingLine(file, 1) + 4; from <= closingLine(file, 1) + 4; ++from) {
            QByteArray cut = file;
            cut.remove(from, end - from);
            SCOPED_TRACE(cut.toStdString());
            std::vector<std::string> records;
            for (const std::string& element : readAll(cut, images).elements) {
                EXPECT_NE(element.rfind("{\"payload\"", 0), 0) << element;
                if (element.front() == 'R' && !(toTheClosingLine && element == "R1")) {
                    records.push_back(element);
                }
            }
            EXPECT_EQ(records, toTheClosingLine ? (std::vector<std::string>{"R0", "R3"}) : ids(0, 3, 1))
                << from;
        }
    }
}

namespace {

// Where the text of record `index` ends: its closing quote.
qsizetype textEnd(const QByteArray& text, int index) {
    qsizetype at = text.indexOf(QStringLiteral("item %1:").arg(index).toUtf8());
    while (text.at(at) != '"') {
        at += text.at(at) == '\\' ? 2 : 1;
    }
    return at;
}

QByteArray oneLine(const QList<ClipboardEntry>& list) {
    QJsonArray array;
    for (const ClipboardEntry& entry : list) {
        array.append(entry.toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// A record whose barcodes outnumber the records found whole lost its brace, and a later
// record its text's end: the records stay records and the barcodes stay in their record,
// in the program's layout and on one line.
TEST(RecordLinesTest, ObjectsNestedInADamagedRecordNeverOutnumberTheRecords) {
    const QList<ClipboardEntry> list = records(4, {7, 0, 0, 2});
    for (QByteArray file : {written(list), oneLine(list)}) {
        SCOPED_TRACE(file.toStdString());
        file.remove(textEnd(file, 2), 1);
        file.remove(file.indexOf('{'), 1);
        EXPECT_EQ(readAll(file, list).elements, (std::vector<std::string>{"R1", "R3"}));
    }
}

// A file QJsonDocument reads whole is read whole, whatever its strings hold.
TEST(RecordLinesTest, AValidFileIsReadWholeEvenWithRawLineBreaksInItsStrings) {
    const QList<ClipboardEntry> list = records(3);
    QByteArray file = written(list);
    const QByteArray text = QStringLiteral("item 1:").toUtf8();
    file.insert(file.indexOf(text) + text.size(), ",\n    {\n   x\n    },\n");
    QJsonArray expected;
    for (const QJsonValue& element : QJsonDocument::fromJson(file).array()) {
        expected.append(element);
    }
    ASSERT_EQ(expected.size(), 3);
    FileBytes bytes;
    ASSERT_TRUE(bytes.resize(file.size()));
    std::memcpy(bytes.data(), file.constData(), size_t(file.size()));
    QJsonArray read;
    EXPECT_EQ(JSONArrayReader::read(bytes,
                                    [&](QJsonValue element, QByteArrayView) {
                                        read.append(element);
                                        return true;
                                    }),
              JSONArrayReader::Outcome::read);
    EXPECT_EQ(read, expected);
}

// Each way the search inside a damaged span finds a record, and what it leaves alone.
TEST(RecordLinesTest, FindsARecordWhoseOwnLinesTheDamageChanged) {
    const QList<ClipboardEntry> list = records(4, {0, 2, 0, 0});
    const QByteArray file = written(list);
    QByteArray closingChanged = file;
    closingChanged.insert(closingLine(file, 1) + 5, 'x'); // "    }x,"
    QByteArray lastClosingChanged = file;
    lastClosingChanged.insert(closingLine(file, 3) + 5, 'x');
    QByteArray openingChanged = file;
    openingChanged.insert(openingLine(file, 1), 'x'); // "x    {"
    QByteArray oneLineRecord = file;
    oneLineRecord.insert(openingLine(file, 2),
                         "    " + QJsonDocument(list.at(2).toJson()).toJson(QJsonDocument::Compact) + ",\n");
    oneLineRecord.remove(textEnd(oneLineRecord, 0), 1);
    QByteArray bothLinesChanged = file;
    bothLinesChanged.insert(closingLine(file, 2) + 5, "\"x\": [");
    bothLinesChanged.remove(openingLine(file, 2) - 9, 9); // the last member's end and R1's closing line
    QByteArray openingInserted = file;
    openingInserted.replace(file.indexOf("            {"), 13, "    {"); // a barcode's opening line
    openingInserted.remove(textEnd(openingInserted, 0), 1);
    const Case cases[] = {
        {"a record's closing line changed", closingChanged, ids(0, 3)},
        {"a record's opening line and closing line changed", bothLinesChanged, {"R0", "R2", "R3"}},
        {"a barcode's opening line at the records' indentation, the first record's text broken",
         openingInserted,
         {"R1", "R2", "R3"}},
        {"the last record's closing line changed", lastClosingChanged, ids(0, 3)},
        {"a record's opening line changed", openingChanged, ids(0, 3)},
        {"a record on one line among the program's, the first record damaged",
         oneLineRecord,
         {"R1", "R2", "R2", "R3"}},
    };
    expectEachReading(cases, list);
}

// Damage that turns what a record holds into what looks like the array's next elements (a
// cut from a record's text into the next record's barcodes): the lines still tell the
// records from the barcodes.
TEST(RecordLinesTest, ARecordsBarcodesNeverPassForTheArraysElements) {
    const QList<ClipboardEntry> list = records(5, {0, 0, 0, 0, 3});
    QByteArray file = written(list);
    const qsizetype from = textEnd(file, 3) - 3;
    file.remove(from, file.indexOf("code 0 of R4") + 4 - from);
    const Reading reading = readAll(file, list);
    EXPECT_EQ(reading.outcome, JSONArrayReader::Outcome::notJSON);
    ASSERT_GE(reading.elements.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(reading.elements.begin(), reading.elements.begin() + 3), ids(0, 2));
    for (const std::string& element : reading.elements) {
        EXPECT_NE(element.rfind("{\"payload\"", 0), 0) << element;
    }
}

namespace {

// The document with each line's indentation of four spaces a level changed to `level`.
QByteArray reindented(const QByteArray& document, const QByteArray& level) {
    QByteArray text;
    for (const QByteArray& line : document.split('\n')) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == ' ') {
            ++spaces;
        }
        text += level.repeated(spaces / 4) + line.mid(spaces / 4 * 4) + '\n';
    }
    return text.chopped(1);
}

} // namespace

// Histories in other layouts than the program's, alone or after one of its own, damaged so
// that the lines the program writes turn up in them: every record the damage left alone is
// read, and nothing nested in a record.
TEST(RecordLinesTest, ReadsEveryLayoutByItsOwnLines) {
    const QList<ClipboardEntry> list = records(8, {0, 2, 0, 3, 0, 1, 2, 0});
    const QByteArray file = written(list);
    // The program's separator of records inserted after a barcode's closing line.
    QByteArray twoSpacesWithALine = reindented(file, "  ");
    twoSpacesWithALine.insert(twoSpacesWithALine.indexOf("      },\n") + 9, "    },\n    {\n");
    QByteArray tabsWithALine = reindented(file, "\t");
    tabsWithALine.insert(tabsWithALine.indexOf("\t\t\t},\n") + 5, "    },\n    {\n");
    QByteArray crlfWithABrace = file;
    crlfWithABrace.insert(crlfWithABrace.indexOf("\"payload\"", openingLine(file, 3)), '{');
    crlfWithABrace.replace("\n", "\r\n");
    // The program's history and one of another layout one after the other, the other first
    // or last, with more records or fewer; the later one's bracket ends the array.
    const QByteArray first3 = written(list.mid(0, 3));
    const QByteArray last5 = written(list.mid(3));
    const QByteArray first5 = written(list.mid(0, 5));
    const QByteArray last3 = written(list.mid(5));
    const Case cases[] = {
        {"two spaces, the program's separator inserted", twoSpacesWithALine, ids(0, 7, 1)},
        {"tabs, the program's separator inserted", tabsWithALine, ids(0, 7, 1)},
        {"CR LF line ends, a brace inserted in a record", crlfWithABrace, ids(0, 7, 3)},
        {"the program's history, then one indented by two spaces", first3 + reindented(last5, "  "),
         ids(0, 7)},
        {"one indented by two spaces, then the program's", reindented(first5, "  ") + last3, ids(0, 7)},
        {"the program's history, then one of tabs cut short", first3 + reindented(last5, "\t").chopped(40),
         ids(0, 6)},
        {"one on one line, then the program's", oneLine(list.mid(0, 5)) + last3, ids(0, 7)},
    };
    expectEachReading(cases, list);
}

// What is no record though it stands where one does: an empty object, on its lines or on one
// line after damage; and a record found behind an object nested twenty thousand deep, which
// is followed once (each brace inside it again would take more than the reading may spend).
TEST(RecordLinesTest, TellsRecordsFromWhatStandsWhereTheyDo) {
    const QList<ClipboardEntry> list = records(4);
    const QByteArray file = written(list);
    QByteArray emptyOnItsLines = file;
    emptyOnItsLines.insert(openingLine(file, 2), "    {\n    },\n");
    emptyOnItsLines.remove(textEnd(emptyOnItsLines, 0), 1);
    QByteArray emptyOnOneLine = oneLine(list);
    emptyOnOneLine.insert(emptyOnOneLine.indexOf("},{", emptyOnOneLine.indexOf("item 2:")) + 2, "{},");
    emptyOnOneLine.remove(textEnd(emptyOnOneLine, 0), 1);
    QByteArray deepBeforeARecord = file;
    deepBeforeARecord.replace(openingLine(file, 2), 5, "x   {");
    deepBeforeARecord.insert(openingLine(file, 2), QByteArray("{\"a\":").repeated(20'000) + "1" +
                                                       QByteArray("}").repeated(20'000) + ",\n");
    const Case cases[] = {
        {"an empty object on lines of its own", emptyOnItsLines, ids(1, 3)},
        {"an empty object on one line", emptyOnOneLine, ids(1, 3)},
        {"a record whose opening line was changed after an object nested deep", deepBeforeARecord, ids(0, 3)},
    };
    expectEachReading(cases, list);
}
