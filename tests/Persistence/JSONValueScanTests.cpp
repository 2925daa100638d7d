#include "Persistence/JSONValueScan.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

using namespace corvalo;

namespace {

struct Scanned {
    JSONValueScan::Result result;
    std::vector<qsizetype> objectStarts;
    std::vector<qsizetype> bracesInStrings;
};

Scanned scanned(const QByteArray& text, qsizetype start = 0) {
    JSONValueScan scan(text.constData(), text.size());
    Scanned out{scan.scan(start, text.size()), {}, scan.bracesInStrings()};
    for (const JSONValueScan::Object& object : scan.innerObjects()) {
        out.objectStarts.push_back(object.start);
    }
    return out;
}

} // namespace

// A value is followed to its end, or to the first byte the grammar does not allow there:
// that byte is where the next reading may begin.
TEST(JSONValueScanTest, FollowsAValueToItsEndOrToWhereTheGrammarBreaks) {
    struct Case {
        const char* text;
        bool whole;
        qsizetype end;
    };
    const Case cases[] = {
        {R"({"a":[1,{"b":2}],"c":"x{y"})", true, 27},
        {R"({"a":[.5, -1e3, true, null, false]} tail)", true, 35},
        {R"(["a", [], {}] ,)", true, 13},
        {R"({"a":1,})", false, 7},
        {R"({"a" 1})", false, 5},
        {R"({"a":tru})", false, 5},
        {R"({"a":NaN})", false, 5},
        {R"({"a":1]})", false, 6},
        {R"({{"a":1}})", false, 1},
        {R"([1,2)", false, 4},
        {R"({"a":"no end)", false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Scanned result = scanned(c.text);
        EXPECT_EQ(result.result.whole, c.whole);
        EXPECT_EQ(result.result.end, c.end);
    }
}

// What a broken value held: the objects closed inside it, by where they start (an object
// still open where it broke is not among them), and the braces it took for text.
TEST(JSONValueScanTest, NotesTheObjectsItClosedAndTheBracesItTookForText) {
    const QByteArray text = R"({"a":[{"b":{"c":1}},{"d":"{x"}],"e":{"f":"}{"},"g":{"h":)";
    const Scanned result = scanned(text);
    EXPECT_FALSE(result.result.whole);
    EXPECT_EQ(result.objectStarts, (std::vector<qsizetype>{text.indexOf("{\"b\""), text.indexOf("{\"c\""),
                                                           text.indexOf("{\"d\""), text.indexOf("{\"f\"")}));
    EXPECT_EQ(result.bracesInStrings, (std::vector<qsizetype>{text.indexOf("{x"), text.indexOf("}{") + 1}));
}

// A brace after a backslash is no escape but where a lost range ended; a zero byte in a
// string is noted, and the value read on, as QJsonDocument reads it.
TEST(JSONValueScanTest, NotesABraceAfterABackslashAndTheFirstZeroByte) {
    const QByteArray escaped = R"({"t":"a\{"id":"R2"})";
    EXPECT_EQ(scanned(escaped).bracesInStrings, (std::vector<qsizetype>{escaped.indexOf("{\"id")}));

    const QByteArray zeroed =
        QByteArray(R"({"t":"ab)") + QByteArray(3, '\0') + R"(c","u":"d\)" + '\0' + R"("})";
    JSONValueScan scan(zeroed.constData(), zeroed.size());
    EXPECT_TRUE(scan.scan(0, zeroed.size()).whole);
    EXPECT_EQ(scan.firstZero(), zeroed.indexOf('\0'));
    EXPECT_TRUE(scan.scan(0, 8).whole == false);
    EXPECT_EQ(scan.firstZero(), -1);
}
