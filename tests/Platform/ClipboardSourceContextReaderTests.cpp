// Reading where a copied text came from, over an application whose answers the test
// scripts reading by reading.
#include "Platform/ClipboardSourceContextReader.h"

#include <QList>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

// Answers each question with the next scripted answer; the last one repeats.
template <typename T> class Answers {
public:
    Answers(std::initializer_list<T> answers) : m_answers(answers) {}
    T next() {
        ++asked;
        return m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.value(0);
    }
    int asked = 0;

private:
    QList<T> m_answers;
};

const AccessibleElement textField{":1.42", "/org/a11y/atspi/accessible/17"};
const AccessibleElement otherField{":1.42", "/org/a11y/atspi/accessible/18"};

struct ScriptedApplication final : SourceAccessibility {
    Answers<std::optional<AccessibleElement>> focus{textField};
    Answers<std::optional<QString>> selection{QStringLiteral("copied words")};
    Answers<std::optional<QString>> address{QStringLiteral("https://example.org/article?utm=1#top")};
    Answers<std::optional<SourceWindow>> windows{SourceWindow{QStringLiteral("Article – Browser")}};

    std::optional<AccessibleElement> focusedElement() override { return focus.next(); }
    std::optional<QString> selectedText(const AccessibleElement&) override { return selection.next(); }
    std::optional<QString> documentAddress(const AccessibleElement&) override { return address.next(); }
    std::optional<SourceWindow> window() override { return windows.next(); }
};

std::optional<ClipboardSourceContext> readFrom(
    ScriptedApplication& application, const QString& copiedText,
    std::function<bool()> isWithinDeadline = [] { return true; }) {
    return ClipboardSourceContextReader::read(application, copiedText, isWithinDeadline);
}

TEST(ClipboardSourceContextReader, TakesTitleAndAddressWhenBothReadingsAgree) {
    ScriptedApplication application;
    const auto context = readFrom(application, QStringLiteral("copied words"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->title(), QStringLiteral("Article – Browser"));
    EXPECT_EQ(context->url(), QStringLiteral("https://example.org/article"));
    EXPECT_EQ(application.focus.asked, 2);
    EXPECT_EQ(application.selection.asked, 2);
}

TEST(ClipboardSourceContextReader, GivesNothingWhenAReadingFailsOrTheTwoDisagree) {
    struct Case {
        const char* name;
        std::function<void(ScriptedApplication&)> script;
    };
    const QList<Case> cases{
        {"no focused element", [](auto& a) { a.focus = {std::nullopt}; }},
        {"focus moved between the readings",
         [](auto& a) {
             a.focus = {textField, otherField};
         }},
        {"focus lost in the second reading",
         [](auto& a) {
             a.focus = {textField, std::nullopt};
         }},
        {"no selection", [](auto& a) { a.selection = {std::nullopt}; }},
        {"another selection", [](auto& a) { a.selection = {QStringLiteral("copied  words")}; }},
        {"selection changed",
         [](auto& a) {
             a.selection = {QStringLiteral("copied words"), QStringLiteral("copied")};
         }},
        {"no window", [](auto& a) { a.windows = {std::nullopt}; }},
        {"title changed",
         [](auto& a) {
             a.windows = {SourceWindow{QStringLiteral("One")}, SourceWindow{QStringLiteral("Two")}};
         }},
        {"address changed",
         [](auto& a) {
             a.address = {QStringLiteral("https://a.example/"), QStringLiteral("https://b.example/")};
         }},
        {"nothing left after normalising",
         [](auto& a) {
             a.windows = {SourceWindow{QStringLiteral("   ")}};
             a.address = {QStringLiteral("javascript:alert(1)")};
         }},
    };
    for (const Case& example : cases) {
        ScriptedApplication application;
        example.script(application);
        EXPECT_FALSE(readFrom(application, QStringLiteral("copied words"))) << example.name;
    }
}

TEST(ClipboardSourceContextReader, KeepsTheTitleWhenTheAddressIsNotAWebAddress) {
    ScriptedApplication application;
    application.address = {QStringLiteral("file:///home/user/notes.txt")};
    const auto context = readFrom(application, QStringLiteral("copied words"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->title(), QStringLiteral("Article – Browser"));
    EXPECT_FALSE(context->url());

    ScriptedApplication untitled;
    untitled.windows = {SourceWindow{std::nullopt}};
    untitled.address = {std::nullopt};
    EXPECT_FALSE(readFrom(untitled, QStringLiteral("copied words")));
}

TEST(ClipboardSourceContextReader, RespectsTheDeadlineAndTheTextLimit) {
    {
        ScriptedApplication application;
        EXPECT_FALSE(readFrom(application, QStringLiteral("copied words"), [] { return false; }));
        EXPECT_EQ(application.focus.asked, 0);
    }
    {
        // The deadline passes during the readings.
        ScriptedApplication application;
        int checks = 0;
        EXPECT_FALSE(readFrom(application, QStringLiteral("copied words"), [&] { return ++checks < 2; }));
    }
    {
        ScriptedApplication application;
        const QString huge(ClipboardSourceContextReader::maximumTextUTF8Bytes + 1, u'x');
        application.selection = {huge};
        EXPECT_FALSE(readFrom(application, huge));
        EXPECT_EQ(application.focus.asked, 0);
    }
    {
        ScriptedApplication application;
        EXPECT_FALSE(readFrom(application, QString()));
        EXPECT_EQ(application.focus.asked, 0);
    }
}

TEST(ClipboardSourceContextReader, MatchesASelectionUpToLineBreaksAndObjectReplacements) {
    struct Case {
        std::optional<QString> selection;
        QString copied;
        bool matches;
    };
    const QString limit(ClipboardSourceContextReader::maximumTextUTF8Bytes, u'a');
    const QList<Case> cases{
        {QStringLiteral("one two"), QStringLiteral("one two"), true},
        {QStringLiteral("one\ntwo"), QStringLiteral("onetwo"), true},
        {QStringLiteral("one\r\ntwo\u2028"), QStringLiteral("one\u0085two"), true},
        {QStringLiteral("one\ufffctwo"), QStringLiteral("onetwo"), true},
        {QStringLiteral("one two"), QStringLiteral("one  two"), false},
        {QStringLiteral("One two"), QStringLiteral("one two"), false},
        {QStringLiteral("one\ttwo"), QStringLiteral("one two"), false},
        {QStringLiteral("e\u0301"), QStringLiteral("\u00e9"), false}, // no normalisation
        {std::nullopt, QStringLiteral("one"), false},
        {QStringLiteral(" \n "), QStringLiteral(" \n "), false},     // only white space
        {QStringLiteral("\u3000"), QStringLiteral("\u3000"), false}, // ideographic space is white space
        {QStringLiteral("\ufffc"), QStringLiteral("\ufffc"), false}, // nothing left
        {limit, limit, true},
        {limit + u'a', limit + u'a', false},
    };
    for (const Case& example : cases) {
        EXPECT_EQ(ClipboardSourceContextReader::selectionMatches(example.selection, example.copied),
                  example.matches)
            << example.selection.value_or(QStringLiteral("(none)")).left(20).toStdString() << " / "
            << example.copied.left(20).toStdString();
    }
}

} // namespace
