#include "../Library/LibraryFixtures.h"

#include "Intelligence/TransformDefinition.h"
#include "UI/Palette/LibraryActionCommands.h"
#include "support/TranslatedStringsBundle.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Kind = LibraryActionCommand::Kind;

CustomTransformAction customAction(const QString& name, qint64 order, bool enabled = true,
                                   std::optional<QString> key = std::nullopt) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = name;
    action.instructions = name + QStringLiteral(" instructions");
    action.order = order;
    action.isEnabled = enabled;
    action.keyEquivalent = std::move(key);
    return action;
}

QStringList titlesOf(const QList<LibraryActionPaletteRow>& rows) {
    QStringList titles;
    for (const LibraryActionPaletteRow& row : rows) {
        titles.append(row.isDivider() ? QStringLiteral("—") : row.title);
    }
    return titles;
}

const QStringList transformTitles{"Translate", "Summarize", "Business email", "Bullet list", "Structure"};
const QStringList panelTail{"—", "New Snippet", "Capture", "Settings…", "Open Tutorial", "—", "Delete"};

QStringList concat(std::initializer_list<QStringList> parts) {
    QStringList all;
    for (const QStringList& part : parts) {
        all += part;
    }
    return all;
}

TEST(LibraryActionCommandsTest, RowsFollowTheItemKind) {
    const QList<CustomTransformAction> custom{customAction(QStringLiteral("Tidy"), 0)};
    ClipboardEntry emptyText = textEntry(QString(), 1);
    const struct {
        const char* name;
        LibraryItem item;
        QStringList titles;
    } cases[] = {
        {"text entry", LibraryItem(textEntry(QStringLiteral("hello"), 1)),
         concat({{"Copy", "Paste as Plain Text", "Save as Snippet", "Edit Before Pasting", "Edit Details…",
                  "Copy a part…", "—"},
                 transformTitles,
                 {"Tidy", "Write an instruction…"},
                 panelTail})},
        {"empty text still counts as text", LibraryItem(emptyText),
         concat({{"Copy", "Paste as Plain Text", "Save as Snippet", "Edit Before Pasting", "Edit Details…",
                  "Copy a part…", "—"},
                 transformTitles,
                 {"Tidy", "Write an instruction…"},
                 panelTail})},
        {"image without recognised text", LibraryItem(imageEntry(1)),
         concat({{"Copy", "Edit Image", "Edit Details…", "Copy OCR Text", "Copy a part…",
                  "Retry OCR with Language…"},
                 panelTail})},
        {"image with recognised text", LibraryItem(imageEntry(1, QStringLiteral("menu"))),
         concat({{"Copy", "Paste as Plain Text", "Save as Snippet", "Edit Image", "Edit Details…",
                  "Copy OCR Text", "Copy a part…", "Retry OCR with Language…", "—"},
                 transformTitles,
                 {"Tidy", "Write an instruction…"},
                 panelTail})},
        {"screenshot with recognised text", LibraryItem(screenshot(1, QStringLiteral("menu"))),
         concat({{"Copy", "Paste as Plain Text", "Save as Snippet", "Edit Image", "Edit Details…",
                  "Copy OCR Text", "Copy a part…", "Retry OCR with Language…", "Pin", "Save File", "—"},
                 transformTitles,
                 {"Tidy", "Write an instruction…"},
                 panelTail})},
        {"screenshot without recognised text", LibraryItem(screenshot(1)),
         concat({{"Copy", "Edit Image", "Edit Details…", "Copy OCR Text", "Copy a part…",
                  "Retry OCR with Language…", "Pin", "Save File"},
                 panelTail})},
        {"snippet", LibraryItem(snippet(QStringLiteral("Sig"), QStringLiteral("Best"), 1)),
         concat({{"Copy", "Paste as Plain Text", "Edit Before Pasting", "Edit Details…", "—"},
                 transformTitles,
                 {"Tidy", "Write an instruction…"},
                 panelTail})},
        {"file references", LibraryItem(filesEntry({QStringLiteral("/tmp/a.txt")}, 1)),
         concat({{"Copy", "Edit Details…", "Copy a part…"}, panelTail})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LibraryActionPaletteRow> rows =
            LibraryActionCommands::rows(c.item, custom, HistorySelectionMode::copy);
        EXPECT_EQ(titlesOf(rows), c.titles);
        // The command list is exactly the rows without their dividers.
        QList<LibraryActionCommand> commands;
        for (const LibraryActionPaletteRow& row : rows) {
            if (row.command) {
                commands.append(*row.command);
            }
        }
        EXPECT_EQ(LibraryActionCommands::availableCommands(c.item, custom), commands);
        EXPECT_EQ(rows.size() - commands.size(), LibraryActionCommands::dividerCount(c.item));
    }
}

TEST(LibraryActionCommandsTest, PasteModeRetitlesOnlyTheFirstRow) {
    const LibraryItem item(textEntry(QStringLiteral("hello"), 1));
    const QStringList copyTitles =
        titlesOf(LibraryActionCommands::rows(item, {}, HistorySelectionMode::copy));
    QStringList pasteTitles = titlesOf(LibraryActionCommands::rows(item, {}, HistorySelectionMode::paste));
    EXPECT_EQ(pasteTitles.takeFirst(), QStringLiteral("Paste"));
    EXPECT_EQ(pasteTitles, copyTitles.mid(1));
}

TEST(LibraryActionCommandsTest, KeyHintsSymbolsAndTheDestructiveDelete) {
    const QList<CustomTransformAction> custom{
        customAction(QStringLiteral("Tidy"), 0, true, QStringLiteral("j"))};
    const QList<LibraryActionPaletteRow> rows = LibraryActionCommands::rows(
        LibraryItem(screenshot(1, QStringLiteral("menu"))), custom, HistorySelectionMode::copy);
    QStringList hints;
    QStringList symbols;
    for (const LibraryActionPaletteRow& row : rows) {
        hints.append(row.isDivider() ? QStringLiteral("—") : row.keyHint.value_or(QStringLiteral("none")));
        symbols.append(row.isDivider() ? QStringLiteral("—") : row.symbol);
        EXPECT_EQ(row.destructive, row.command && row.command->kind() == Kind::deleteItem);
    }
    EXPECT_EQ(hints,
              (QStringList{"↩",  "⇧↩", "⌃B", "⌃E", "⌃⇧N", "⌃O", "⌃U",  "⌃⇧L", "⌃⇧P", "⌃⇧E", "—", "⌃T", "⌃S",
                           "⌃M", "⌃L", "⌃R", "⌃J", "⌃I",  "—",  "⌃⌥N", "⌃⇧S", "⌃,",  "↩",   "—", "⌃D"}));
    EXPECT_EQ(symbols, (QStringList{"arrow.right.doc.on.clipboard",
                                    "textformat",
                                    "text.badge.plus",
                                    "pencil",
                                    "note.text",
                                    "doc.on.clipboard",
                                    "list.bullet.rectangle",
                                    "arrow.clockwise",
                                    "pin",
                                    "square.and.arrow.down",
                                    "—",
                                    "translate",
                                    "text.alignleft",
                                    "envelope",
                                    "list.bullet",
                                    "curlybraces",
                                    "bookmark",
                                    "text.bubble",
                                    "—",
                                    "text.badge.plus",
                                    "camera.viewfinder",
                                    "gearshape",
                                    "graduationcap",
                                    "—",
                                    "trash"}));
}

TEST(LibraryActionCommandsTest, CustomActionsAreTheEnabledOnesInOrder) {
    const CustomTransformAction a = customAction(QStringLiteral("A"), 2);
    const CustomTransformAction b = customAction(QStringLiteral("B"), 1, true, QStringLiteral("j"));
    const CustomTransformAction c = customAction(QStringLiteral("C"), 1, true, QString());
    const CustomTransformAction off = customAction(QStringLiteral("Off"), 0, false);
    const QList<CustomTransformAction> listed = LibraryActionCommands::paletteCustomActions({a, b, off, c});
    ASSERT_EQ(listed, (QList<CustomTransformAction>{b, c, a}));

    QList<LibraryActionPaletteRow> customRows;
    for (const LibraryActionPaletteRow& row : LibraryActionCommands::rows(
             LibraryItem(textEntry(QStringLiteral("x"), 1)), listed, HistorySelectionMode::copy)) {
        if (row.command && row.command->kind() == Kind::custom) {
            customRows.append(row);
        }
    }
    ASSERT_EQ(customRows.size(), 3);
    EXPECT_EQ(customRows.at(0).command, LibraryActionCommand::custom(b.id));
    EXPECT_EQ(customRows.at(0).keyHint, QStringLiteral("⌃J"));
    EXPECT_EQ(customRows.at(1).keyHint, QStringLiteral("⌃")); // an empty key equivalent
    EXPECT_EQ(customRows.at(2).keyHint, std::nullopt);
    EXPECT_EQ(customRows.at(2).title, QStringLiteral("A"));
}

TEST(LibraryActionCommandsTest, TheShippedDefaultActionReadsInTheDisplayLanguage) {
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"),
          QJsonObject{{"default_action.typos", "Nur Tippfehler"},
                      {"default_action.typos_instruction", "Nur Tippfehler beheben."}}}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    CustomTransformAction typos = customAction(QStringLiteral("Stored name"), 0);
    typos.builtInDefaultID = CustomTransformAction::typosDefaultID;
    typos.autoCopiesResult = true;

    const LibraryItem item(textEntry(QStringLiteral("x"), 1));
    const QStringList titles =
        titlesOf(LibraryActionCommands::rows(item, {typos}, HistorySelectionMode::copy));
    EXPECT_TRUE(titles.contains(QStringLiteral("Nur Tippfehler")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Stored name")));

    const std::optional<TransformDefinition> definition =
        LibraryActionCommands::transformDefinition(LibraryActionCommand::custom(typos.id), {typos});
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->id, typos.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(definition->id.size(), 36);
    EXPECT_EQ(definition->name, QStringLiteral("Nur Tippfehler"));
    EXPECT_EQ(definition->instructions, QStringLiteral("Nur Tippfehler beheben."));
    EXPECT_EQ(definition->symbolName, QStringLiteral("wand.and.stars"));
    EXPECT_EQ(definition->engine, TransformDefinition::Engine::foundationModel);
    EXPECT_EQ(definition->outputLanguagePolicy, TransformDefinition::OutputLanguagePolicy::preserveSource);
    EXPECT_TRUE(definition->autoCopiesResult);
}

TEST(LibraryActionCommandsTest, TransformCommandsThatNameNothingRunNothing) {
    const CustomTransformAction enabled = customAction(QStringLiteral("On"), 0);
    const CustomTransformAction disabled = customAction(QStringLiteral("Off"), 0, false);
    const QList<CustomTransformAction> listed =
        LibraryActionCommands::paletteCustomActions({enabled, disabled});

    EXPECT_EQ(LibraryActionCommands::transformDefinition(
                  LibraryActionCommand::builtIn(QStringLiteral("summarize")), listed),
              TransformDefinition::builtIn(BuiltInTransform::summarize));
    EXPECT_EQ(LibraryActionCommands::transformDefinition(
                  LibraryActionCommand::builtIn(QStringLiteral("Summarize")), listed),
              std::nullopt);
    EXPECT_EQ(LibraryActionCommands::transformDefinition(LibraryActionCommand::custom(disabled.id), listed),
              std::nullopt);
    EXPECT_EQ(
        LibraryActionCommands::transformDefinition(LibraryActionCommand::custom(QUuid::createUuid()), listed),
        std::nullopt);
    EXPECT_EQ(LibraryActionCommands::transformDefinition(LibraryActionCommand(Kind::deleteItem), listed),
              std::nullopt);
    EXPECT_EQ(
        LibraryActionCommands::transformDefinition(LibraryActionCommand::custom(enabled.id), listed)->name,
        QStringLiteral("On"));
}

TEST(LibraryActionCommandTest, EqualityAndHashFollowKindAndPayload) {
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(LibraryActionCommand::builtIn(QStringLiteral("translate")),
              LibraryActionCommand::builtIn(QStringLiteral("translate")));
    EXPECT_NE(LibraryActionCommand::builtIn(QStringLiteral("translate")),
              LibraryActionCommand::builtIn(QStringLiteral("Translate")));
    EXPECT_EQ(LibraryActionCommand::custom(id), LibraryActionCommand::custom(id));
    EXPECT_NE(LibraryActionCommand::custom(id), LibraryActionCommand::custom(QUuid::createUuid()));
    EXPECT_NE(LibraryActionCommand(Kind::pin), LibraryActionCommand(Kind::saveFile));
    EXPECT_EQ(qHash(LibraryActionCommand::custom(id)), qHash(LibraryActionCommand::custom(id)));

    // Every row of a full palette is a distinct identity.
    const QList<LibraryActionCommand> commands = LibraryActionCommands::availableCommands(
        LibraryItem(screenshot(1, QStringLiteral("t"))), {customAction(QStringLiteral("A"), 0)});
    EXPECT_EQ(QSet<LibraryActionCommand>(commands.begin(), commands.end()).size(), commands.size());
}

TEST(TransformDefinitionTest, BuiltInsAndOneOffInstructions) {
    const struct {
        BuiltInTransform transform;
        const char* id;
        const char* name;
        const char* symbol;
        TransformDefinition::Engine engine;
        TransformDefinition::OutputLanguagePolicy policy;
    } cases[] = {
        {BuiltInTransform::translate, "translate", "Translate", "translate",
         TransformDefinition::Engine::translation, TransformDefinition::OutputLanguagePolicy::preserveSource},
        {BuiltInTransform::summarize, "summarize", "Summarize", "text.alignleft",
         TransformDefinition::Engine::foundationModel,
         TransformDefinition::OutputLanguagePolicy::summarySelection},
        {BuiltInTransform::businessEmail, "businessEmail", "Business email", "envelope",
         TransformDefinition::Engine::foundationModel,
         TransformDefinition::OutputLanguagePolicy::businessEmailSelection},
        {BuiltInTransform::bulletList, "bulletList", "Bullet list", "list.bullet",
         TransformDefinition::Engine::foundationModel,
         TransformDefinition::OutputLanguagePolicy::preserveSource},
        {BuiltInTransform::structure, "structure", "Structure", "curlybraces",
         TransformDefinition::Engine::foundationModel,
         TransformDefinition::OutputLanguagePolicy::preserveSource},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const TransformDefinition definition = TransformDefinition::builtIn(c.transform);
        EXPECT_EQ(definition.id, QString::fromLatin1(c.id));
        EXPECT_EQ(definition.name, QString::fromUtf8(c.name));
        EXPECT_EQ(definition.symbolName, QString::fromLatin1(c.symbol));
        EXPECT_EQ(definition.engine, c.engine);
        EXPECT_EQ(definition.outputLanguagePolicy, c.policy);
        EXPECT_TRUE(definition.autoCopiesResult);
        // Only translation runs without instructions.
        EXPECT_EQ(definition.instructions.isEmpty(), c.transform == BuiltInTransform::translate);
    }

    const TransformDefinition first = TransformDefinition::oneOff(QStringLiteral("  Shorter "));
    const TransformDefinition second = TransformDefinition::oneOff(QStringLiteral("  Shorter "));
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(first.id.startsWith(QStringLiteral("one-off-")));
    EXPECT_EQ(first.id, first.id.toUpper().replace(QStringLiteral("ONE-OFF-"), QStringLiteral("one-off-")));
    EXPECT_EQ(first.instructions, QStringLiteral("  Shorter ")); // passed on as given
    EXPECT_EQ(first.name, QStringLiteral("Custom instruction"));
    EXPECT_EQ(first.symbolName, QStringLiteral("text.bubble"));
    EXPECT_EQ(first.engine, TransformDefinition::Engine::foundationModel);
    EXPECT_TRUE(first.autoCopiesResult);
}

} // namespace
