#include "UI/Details/LibraryNoteViews.h"
#include "UI/Details/RecognizedValueButtons.h"
#include "UI/Sheets/LibraryParts.h"

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

TEST(SemanticCandidateKeyboardShortcutTest, SuperOrControlDigitForTheFirstNineWhileEnabled) {
    const struct {
        int index;
        bool enabled;
        QList<QKeySequence> shortcuts;
        std::optional<QString> hint;
    } cases[] = {
        {0,
         true,
         {QKeySequence(Qt::MetaModifier | Qt::Key_1), QKeySequence(Qt::ControlModifier | Qt::Key_1)},
         QStringLiteral("⌃1")},
        {4,
         true,
         {QKeySequence(Qt::MetaModifier | Qt::Key_5), QKeySequence(Qt::ControlModifier | Qt::Key_5)},
         QStringLiteral("⌃5")},
        {8,
         true,
         {QKeySequence(Qt::MetaModifier | Qt::Key_9), QKeySequence(Qt::ControlModifier | Qt::Key_9)},
         QStringLiteral("⌃9")},
        {9, true, {}, std::nullopt},
        {-1, true, {}, std::nullopt},
        {0, false, {}, QStringLiteral("⌃1")},
        {8, false, {}, QStringLiteral("⌃9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << (c.enabled ? " enabled" : " disabled"));
        EXPECT_EQ(SemanticCandidateKeyboardShortcut::shortcuts(c.index, c.enabled), c.shortcuts);
        EXPECT_EQ(SemanticCandidateKeyboardShortcut::keyHint(c.index), c.hint);
    }
}

TEST(RecognizedValueListTest, TwelveValuesKeepTheirBadgesWhenTheShortcutsAreOff) {
    QStringList values;
    for (int i = 1; i <= 12; ++i) {
        values.append(QStringLiteral("value %1").arg(i));
    }
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        const RecognizedValueList list = RecognizedValueList::make(values, enabled);
        ASSERT_EQ(list.buttons.size(), 12);
        for (int i = 0; i < 12; ++i) {
            const RecognizedValueButton& button = list.buttons.at(i);
            EXPECT_EQ(button.value, values.at(i));
            EXPECT_EQ(button.keyHint.has_value(), i < 9);
            EXPECT_EQ(button.shortcuts.size(), enabled && i < 9 ? 2 : 0);
            EXPECT_EQ(button.accessibilityLabel, QStringLiteral("Copy ") + values.at(i));
        }
        EXPECT_EQ(list.buttons.at(8).keyHint, QStringLiteral("⌃9"));
        EXPECT_EQ(list.height, 150);
    }
}

TEST(RecognizedValueListTest, HeightGrowsWithTheValuesUpToTheCap) {
    const struct {
        int count;
        qreal height;
    } cases[] = {{0, 0}, {1, 46}, {3, 138}, {4, 150}, {30, 150}};
    for (const auto& c : cases) {
        QStringList values;
        for (int i = 0; i < c.count; ++i) {
            values.append(QString::number(i));
        }
        EXPECT_EQ(RecognizedValueList::make(values, true).height, c.height) << c.count;
    }
}

TEST(LibraryNoteTagStatusTest, ShownOnlyForTheReportedItem) {
    const NoteTagTarget item{NoteTagTarget::Kind::clipboard, QUuid::createUuid()};
    const NoteTagTarget other{NoteTagTarget::Kind::clipboard, QUuid::createUuid()};
    const NoteTagTarget sameIDOtherKind{NoteTagTarget::Kind::snippet, item.id};
    using Kind = LibraryNoteTagStatus::Kind;
    const struct {
        NoteTagOutcome outcome;
        std::optional<LibraryNoteTagStatus> status;
    } cases[] = {
        {NoteTagOutcome::generating,
         LibraryNoteTagStatus{Kind::progress, QStringLiteral("Generating tags…")}},
        {NoteTagOutcome::failed,
         LibraryNoteTagStatus{
             Kind::button,
             QStringLiteral("Your note is saved. Open details and enable automatic tags to retry.")}},
        {NoteTagOutcome::unavailable,
         LibraryNoteTagStatus{
             Kind::button,
             QStringLiteral("Your note is saved. Open details and enable automatic tags to retry.")}},
        {NoteTagOutcome::full,
         LibraryNoteTagStatus{Kind::button, QStringLiteral("Tag limit reached. Edit tags to make room.")}},
        {NoteTagOutcome::complete, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        EXPECT_EQ(LibraryNoteTagStatus::make(NoteTagReport{item, c.outcome}, item), c.status);
        EXPECT_EQ(LibraryNoteTagStatus::make(NoteTagReport{other, c.outcome}, item), std::nullopt);
        EXPECT_EQ(LibraryNoteTagStatus::make(NoteTagReport{sameIDOtherKind, c.outcome}, item), std::nullopt);
    }
    EXPECT_EQ(LibraryNoteTagStatus::make(std::nullopt, item), std::nullopt);
}

TEST(LibraryPartsChipsRowTest, OneChipPerKindWithTheKeyAtTheEnd) {
    using Kind = ClipboardEntryPart::Kind;
    EXPECT_EQ(LibraryPartsChipsRow::make({}), std::nullopt);

    const QList<ClipboardEntryPart> parts{{Kind::email, QStringLiteral("a@example.com")},
                                          {Kind::url, QStringLiteral("https://a.example")},
                                          {Kind::sourceURL, QStringLiteral("https://page.example")},
                                          {Kind::url, QStringLiteral("https://b.example")}};
    const std::optional<LibraryPartsChipsRow> row = LibraryPartsChipsRow::make(parts);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->chips, (QList<LibraryPartsChip>{{Kind::sourceURL, 1}, {Kind::url, 2}, {Kind::email, 1}}));
    QStringList texts;
    for (const LibraryPartsChip& chip : row->chips) {
        texts.append(chip.text());
    }
    EXPECT_EQ(texts, (QStringList{"Page URL", "Link 2", "Email 1"}));
    EXPECT_EQ(row->keyHint, QStringLiteral("⌃U"));
    EXPECT_TRUE(row->trailingLastAction);
    EXPECT_EQ(row->accessibilityLabel, QStringLiteral("Page URL · Link 2 · Email 1"));
    EXPECT_EQ(row->chipTooltip, QStringLiteral("Copy a part…"));
    // The summary takes any labels.
    EXPECT_EQ(LibraryPartsSummary::text(parts, [](Kind kind) { return rawValue(kind); }),
              QStringLiteral("sourceURL · url 2 · email 1"));
}

} // namespace
