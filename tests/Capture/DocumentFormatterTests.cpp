#include "Capture/DocumentFormatter.h"

#include "Models/RawValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

RecognizedTable table(QList<QStringList> rows) {
    return RecognizedTable{std::move(rows)};
}

const RecognizedTable fruit = table({{"Item", "Color"}, {"apple", "red"}, {"pear", "green"}});

struct Rendering {
    DocumentOutputFormat format;
    const char* expected;
};

class WorkedExample : public ::testing::TestWithParam<Rendering> {};

TEST_P(WorkedExample, RendersByteForByte) {
    EXPECT_EQ(DocumentFormatter::format(fruit, GetParam().format).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, WorkedExample,
    ::testing::Values(Rendering{DocumentOutputFormat::plainText, "Item Color\napple red\npear green"},
                      Rendering{DocumentOutputFormat::tsv, "Item\tColor\napple\tred\npear\tgreen"},
                      Rendering{DocumentOutputFormat::csv, "Item,Color\napple,red\npear,green"},
                      Rendering{DocumentOutputFormat::markdown,
                                "| Item | Color |\n| --- | --- |\n| apple | red |\n| pear | green |"},
                      Rendering{DocumentOutputFormat::json, "{\n"
                                                            "    \"rows\": [\n"
                                                            "        {\n"
                                                            "            \"Color\": \"red\",\n"
                                                            "            \"Item\": \"apple\"\n"
                                                            "        },\n"
                                                            "        {\n"
                                                            "            \"Color\": \"green\",\n"
                                                            "            \"Item\": \"pear\"\n"
                                                            "        }\n"
                                                            "    ]\n"
                                                            "}"},
                      Rendering{DocumentOutputFormat::html, "<table>\n"
                                                            "  <tr>\n"
                                                            "    <th>Item</th>\n"
                                                            "    <th>Color</th>\n"
                                                            "  </tr>\n"
                                                            "  <tr>\n"
                                                            "    <td>apple</td>\n"
                                                            "    <td>red</td>\n"
                                                            "  </tr>\n"
                                                            "  <tr>\n"
                                                            "    <td>pear</td>\n"
                                                            "    <td>green</td>\n"
                                                            "  </tr>\n"
                                                            "</table>"},
                      Rendering{DocumentOutputFormat::xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                           "<table>\n"
                                                           "  <row>\n"
                                                           "    <cell>Item</cell>\n"
                                                           "    <cell>Color</cell>\n"
                                                           "  </row>\n"
                                                           "  <row>\n"
                                                           "    <cell>apple</cell>\n"
                                                           "    <cell>red</cell>\n"
                                                           "  </row>\n"
                                                           "  <row>\n"
                                                           "    <cell>pear</cell>\n"
                                                           "    <cell>green</cell>\n"
                                                           "  </row>\n"
                                                           "</table>"}));

struct Case {
    const char* name;
    RecognizedTable table;
    DocumentOutputFormat format;
    const char* expected;
};

// Empty tables, ragged rows and each format's escaping.
TEST(DocumentFormatter, EdgeCasesRenderAsEachFormatDefinesThem) {
    using F = DocumentOutputFormat;
    const QList<Case> cases{
        {"no rows: plain text", table({}), F::plainText, ""},
        {"no rows: tsv", table({}), F::tsv, ""},
        {"no rows: csv", table({}), F::csv, ""},
        {"no rows: markdown", table({}), F::markdown, ""},
        {"no rows: html", table({}), F::html, "<table>\n\n</table>"},
        {"no rows: xml", table({}), F::xml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n\n</table>"},
        {"one row: markdown", table({{"a", "b"}}), F::markdown, "| a | b |\n| --- | --- |"},
        {"one row: html has only th cells", table({{"a"}}), F::html,
         "<table>\n  <tr>\n    <th>a</th>\n  </tr>\n</table>"},
        {"row without cells: html", table({{"a"}, {}}), F::html,
         "<table>\n  <tr>\n    <th>a</th>\n  </tr>\n  <tr>\n\n  </tr>\n</table>"},
        {"first row without cells: markdown", table({{}, {"a"}}), F::markdown, ""},
        {"ragged: markdown pads", table({{"a", "b", "c"}, {"d"}}), F::markdown,
         "| a | b | c |\n| --- | --- | --- |\n| d |  |  |"},
        {"ragged: plain text keeps own cells", table({{"a", "b", "c"}, {"d"}}), F::plainText, "a b c\nd"},
        {"ragged: csv keeps own cells", table({{"a", "b", "c"}, {"d"}}), F::csv, "a,b,c\nd"},
        {"ragged: xml keeps own cells", table({{"a", "b"}, {"d"}}), F::xml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n  <row>\n    <cell>a</cell>\n    "
         "<cell>b</cell>\n"
         "  </row>\n  <row>\n    <cell>d</cell>\n  </row>\n</table>"},
        {"plain text writes cells unchanged", table({{"a b", "c\nd"}}), F::plainText, "a b c\nd"},
        {"tsv: tab, carriage return and line feed become spaces", table({{"a\tb", "c\rd\ne"}}), F::tsv,
         "a b\tc d e"},
        {"csv: comma quoted", table({{"a,b", "c"}}), F::csv, "\"a,b\",c"},
        {"csv: quotes doubled", table({{"say \"hi\""}}), F::csv, "\"say \"\"hi\"\"\""},
        {"csv: quoted word ends in three quotes", table({{"\"hi\""}}), F::csv, "\"\"\"hi\"\"\""},
        {"csv: line feed quoted and kept", table({{"a\nb", "c"}}), F::csv, "\"a\nb\",c"},
        {"csv: CRLF becomes a quoted line feed", table({{"a\r\nb"}}), F::csv, "\"a\nb\""},
        {"csv: bare carriage return unquoted", table({{"a\rb"}}), F::csv, "a\rb"},
        {"markdown: pipe, backslash and line feed", table({{"x|y", "a\\b", "c\nd"}}), F::markdown,
         "| x\\|y | a\\\\b | c<br>d |\n| --- | --- | --- |"},
        {"markdown: backslash before pipe stays single", table({{"\\|"}}), F::markdown,
         "| \\\\\\| |\n| --- |"},
        {"markdown: carriage return becomes a space", table({{"a\rb"}}), F::markdown, "| a b |\n| --- |"},
        {"html: markup characters", table({{"<b>&'\""}}), F::html,
         "<table>\n  <tr>\n    <th>&lt;b&gt;&amp;&#39;&quot;</th>\n  </tr>\n</table>"},
        {"html: a line feed splits the cell's line", table({{"a\nb"}}), F::html,
         "<table>\n  <tr>\n    <th>a\nb</th>\n  </tr>\n</table>"},
        {"html: placeholders in a cell stay text", table({{"%1 %2"}}), F::html,
         "<table>\n  <tr>\n    <th>%1 %2</th>\n  </tr>\n</table>"},
        {"xml: markup characters", table({{"<b>&'\""}}), F::xml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table>\n  <row>\n    "
         "<cell>&lt;b&gt;&amp;&#39;&quot;</cell>\n"
         "  </row>\n</table>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentFormatter::format(c.table, c.format).toStdString(), c.expected) << c.name;
    }
}

QJsonObject parsedJSON(const RecognizedTable& input) {
    const QString text = DocumentFormatter::format(input, DocumentOutputFormat::json);
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

QJsonArray rowsOf(const RecognizedTable& input) {
    return parsedJSON(input).value(QStringLiteral("rows")).toArray();
}

TEST(DocumentFormatter, JSONChoosesTheObjectFormOnlyForADistinctNonBlankHeader) {
    // Too few rows, a repeated header cell, a blank one: the list form with every row.
    EXPECT_EQ(rowsOf(table({{"a", "b"}})), QJsonArray({QJsonArray({"a", "b"})}));
    EXPECT_EQ(rowsOf(table({{"a", "a"}, {"1", "2"}})),
              QJsonArray({QJsonArray({"a", "a"}), QJsonArray({"1", "2"})}));
    EXPECT_EQ(rowsOf(table({{"a", " "}, {"1", "2"}})),
              QJsonArray({QJsonArray({"a", " "}), QJsonArray({"1", "2"})}));
    EXPECT_EQ(rowsOf(table({{"a", "\u2028"}, {"1"}})),
              QJsonArray({QJsonArray({"a", "\u2028"}), QJsonArray({"1"})}));
    EXPECT_EQ(parsedJSON(table({})), QJsonObject({{"rows", QJsonArray()}}));

    // Object form: keys keep their leading space, short rows give empty texts, surplus
    // cells go, an empty header gives empty objects.
    EXPECT_EQ(
        rowsOf(table({{" name", "age"}, {"Ann"}, {"Bo", "7", "extra"}})),
        QJsonArray({QJsonObject{{" name", "Ann"}, {"age", ""}}, QJsonObject{{" name", "Bo"}, {"age", "7"}}}));
    EXPECT_EQ(rowsOf(table({{}, {"x"}, {"y"}})), QJsonArray({QJsonObject(), QJsonObject()}));
}

TEST(DocumentFormatter, JSONWritesNonASCIIAsItselfWithKeysSorted) {
    const QString text =
        DocumentFormatter::format(table({{"名前", "Zeit"}, {"東京", "é"}}), DocumentOutputFormat::json);
    EXPECT_TRUE(text.contains(QStringLiteral("\"東京\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"é\""))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Zeit")), text.indexOf(QStringLiteral("名前")));
}

TEST(DocumentOutputFormat, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(rawValue(DocumentOutputFormat::plainText), QStringLiteral("plainText"));
    EXPECT_EQ(fromRawValue<DocumentOutputFormat>(QStringLiteral("json")), DocumentOutputFormat::json);
    EXPECT_EQ(fromRawValue<DocumentOutputFormat>(QStringLiteral("JSON")), std::nullopt);
    EXPECT_EQ(fromRawValue<DocumentOutputFormat>(QStringLiteral("json ")), std::nullopt);
}

} // namespace
} // namespace corvalo
