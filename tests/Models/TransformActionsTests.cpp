#include "Models/TransformActions.h"

#include "Models/JSONCoding.h"
#include "support/TranslatedStringsBundle.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::TranslatedStringsBundle;

const QString englishName = QStringLiteral("Fix typos only");
const QString englishInstructions =
    QStringLiteral("Fix only clear spelling and typing errors without changing the meaning or tone.");
const QString germanName = QStringLiteral("Nur Tippfehler korrigieren");
const QString germanInstructions = QStringLiteral("Korrigiere nur eindeutige Rechtschreib- und Tippfehler.");
// "Corrigér les fautes", with its accent stored decomposed and a trailing space in the table.
const QString frenchNameAsShipped = QStringLiteral("Corrige\u0301r les fautes ");
const QString frenchNameComposed = QStringLiteral("Corrig\u00e9r les fautes");

QJsonObject typosTable(const QString& name, const QString& instructions) {
    return QJsonObject{{"default_action.typos", name}, {"default_action.typos_instruction", instructions}};
}

// German and French translations of the shipped default; Spanish has a table without them.
class TranslatedDefault : public ::testing::Test {
protected:
    TranslatedStringsBundle bundle{{
        {"de", typosTable(germanName, germanInstructions)},
        {"fr", typosTable(frenchNameAsShipped, QStringLiteral("Corrige seulement les fautes."))},
        {"es", QJsonObject{{"other.key", "Otro"}}},
    }};
};

CustomTransformAction userAction(const QString& name, const QString& instructions) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = name;
    action.instructions = instructions;
    return action;
}

TEST(BuiltInTransform, ListsTheFiveTransformsInOrderAndReadsOnlyExactRawValues) {
    QStringList raw;
    for (const BuiltInTransform transform : allCases<BuiltInTransform>()) {
        raw.append(rawValue(transform));
        EXPECT_EQ(fromRawValue<BuiltInTransform>(rawValue(transform)), transform);
    }
    EXPECT_EQ(raw, (QStringList{"translate", "summarize", "businessEmail", "bulletList", "structure"}));
    for (const char* unknown : {"Translate", "business_email", "bullets", ""}) {
        EXPECT_FALSE(fromRawValue<BuiltInTransform>(QString::fromLatin1(unknown))) << unknown;
    }
    EXPECT_FALSE(decodeRawValue<BuiltInTransform>(QJsonValue(3)));
}

TEST(CustomTransformAction, TheShippedDefaultIsAFreshMarkedTyposAction) {
    const CustomTransformAction first = CustomTransformAction::makeTyposDefault();
    const CustomTransformAction second = CustomTransformAction::makeTyposDefault();
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_EQ(first.name, englishName);
    EXPECT_EQ(first.instructions, englishInstructions);
    EXPECT_EQ(first.keyEquivalent, QStringLiteral("f"));
    EXPECT_TRUE(first.isEnabled);
    EXPECT_TRUE(first.autoCopiesResult);
    EXPECT_EQ(first.order, 0);
    EXPECT_EQ(first.builtInDefaultID, QStringLiteral("typos"));
}

TEST(CustomTransformAction, JSONLeavesOutAbsentOptionalKeysAndReadsItsOwnOutput) {
    CustomTransformAction action = userAction(QStringLiteral("Shorten"), QStringLiteral("Make it shorter."));
    action.order = -3;
    action.autoCopiesResult = true;
    const QJsonObject plain = action.toJSON();
    EXPECT_EQ(plain.keys(),
              (QStringList{"autoCopiesResult", "id", "instructions", "isEnabled", "name", "order"}));
    EXPECT_EQ(plain.value("id").toString(), json::encodeUUID(action.id));
    EXPECT_EQ(*CustomTransformAction::fromJSON(plain), action);

    const CustomTransformAction shipped = CustomTransformAction::makeTyposDefault();
    const QJsonObject full = shipped.toJSON();
    EXPECT_EQ(full.value("keyEquivalent").toString(), QStringLiteral("f"));
    EXPECT_EQ(full.value("builtInDefaultID").toString(), QStringLiteral("typos"));
    EXPECT_EQ(*CustomTransformAction::fromJSON(full), shipped);

    QJsonObject withNulls = plain;
    withNulls.insert("keyEquivalent", QJsonValue::Null);
    withNulls.insert("builtInDefaultID", QJsonValue::Null);
    const auto read = CustomTransformAction::fromJSON(withNulls);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->keyEquivalent);
    EXPECT_FALSE(read->toJSON().contains("keyEquivalent"));
}

TEST(CustomTransformAction, AMissingOrMistypedRequiredKeyRefusesTheAction) {
    const QJsonObject valid = CustomTransformAction::makeTyposDefault().toJSON();
    struct Case {
        const char* key;
        QJsonValue value; // undefined: the key is removed
    };
    const Case cases[] = {
        {"id", QJsonValue::Undefined},
        {"name", QJsonValue::Undefined},
        {"instructions", QJsonValue::Undefined},
        {"isEnabled", QJsonValue::Undefined},
        {"autoCopiesResult", QJsonValue::Undefined},
        {"order", QJsonValue::Undefined},
        {"id", QJsonValue::Null},
        {"id", "not-a-uuid"},
        {"id", "{0E3C2C1B-2B8F-4E4B-9B59-6F4B1C2D3E4F}"},
        {"name", 3},
        {"instructions", QJsonArray{"a"}},
        {"isEnabled", "true"},
        {"autoCopiesResult", 1},
        {"order", 1.5},
        {"order", "0"},
        {"keyEquivalent", 5},
        {"builtInDefaultID", false},
    };
    for (const Case& c : cases) {
        QJsonObject object = valid;
        if (c.value.isUndefined()) {
            object.remove(c.key);
        } else {
            object.insert(c.key, c.value);
        }
        EXPECT_FALSE(CustomTransformAction::fromJSON(object))
            << c.key << " " << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_FALSE(CustomTransformAction::fromJSON(QJsonValue(QJsonArray{valid})));
}

TEST_F(TranslatedDefault, TheDefaultFollowsTheDisplayLanguageWithoutBeingSaved) {
    bundle.setDisplayLanguage("es"); // a table without these keys
    const CustomTransformAction action = CustomTransformAction::makeTyposDefault();
    EXPECT_EQ(action.displayName(), englishName);
    EXPECT_EQ(action.resolvedInstructions(), englishInstructions);

    bundle.setDisplayLanguage("de");
    EXPECT_EQ(action.displayName(), germanName);
    EXPECT_EQ(action.resolvedInstructions(), germanInstructions);
    EXPECT_EQ(action.name, englishName); // the stored texts stay as made
    EXPECT_EQ(action.instructions, englishInstructions);
}

TEST_F(TranslatedDefault, AnotherMarkerOrNoneShowsTheStoredTexts) {
    bundle.setDisplayLanguage("de");
    CustomTransformAction action = userAction(QStringLiteral("Mine"), QStringLiteral("Do mine."));
    for (const std::optional<QString>& marker :
         {std::optional<QString>(), std::optional<QString>("bullets"), std::optional<QString>("Typos"),
          std::optional<QString>("")}) {
        action.builtInDefaultID = marker;
        EXPECT_EQ(action.displayName(), QStringLiteral("Mine"));
        EXPECT_EQ(action.resolvedInstructions(), QStringLiteral("Do mine."));
    }
}

TEST_F(TranslatedDefault, RenamingTheDefaultFixesTheInstructionsShownAtThatMoment) {
    bundle.setDisplayLanguage("es");
    CustomTransformAction action = CustomTransformAction::makeTyposDefault(); // stored in English
    bundle.setDisplayLanguage("de");

    action.setDisplayName(germanName); // the text already shown
    EXPECT_EQ(action.builtInDefaultID, QStringLiteral("typos"));
    EXPECT_EQ(action.name, englishName);

    action.setDisplayName(QStringLiteral("Tippfehler"));
    EXPECT_FALSE(action.builtInDefaultID);
    EXPECT_EQ(action.name, QStringLiteral("Tippfehler"));
    EXPECT_EQ(action.instructions, germanInstructions);

    bundle.setDisplayLanguage("es");
    EXPECT_EQ(action.displayName(), QStringLiteral("Tippfehler"));
    EXPECT_EQ(action.resolvedInstructions(), germanInstructions);
}

TEST_F(TranslatedDefault, EditingTheInstructionsOfTheDefaultFixesTheNameShownAtThatMoment) {
    bundle.setDisplayLanguage("es");
    CustomTransformAction action = CustomTransformAction::makeTyposDefault(); // stored in English
    bundle.setDisplayLanguage("de");

    action.setInstructions(germanInstructions);
    EXPECT_EQ(action.builtInDefaultID, QStringLiteral("typos"));

    action.setInstructions(QStringLiteral("Nur Kommas."));
    EXPECT_FALSE(action.builtInDefaultID);
    EXPECT_EQ(action.name, germanName);
    EXPECT_EQ(action.instructions, QStringLiteral("Nur Kommas."));

    // Once unmarked, edits touch only their own field.
    action.setDisplayName(QStringLiteral("Kommas"));
    EXPECT_EQ(action.name, QStringLiteral("Kommas"));
    EXPECT_EQ(action.instructions, QStringLiteral("Nur Kommas."));
}

TEST_F(TranslatedDefault, ComparableShippedTextsAreEveryTranslationNormalised) {
    const QSet<QString> names = DefaultTransformAction::comparableShippedNames();
    EXPECT_TRUE(names.contains(englishName));
    EXPECT_TRUE(names.contains(germanName));
    EXPECT_TRUE(names.contains(frenchNameComposed));
    EXPECT_FALSE(names.contains(frenchNameAsShipped));

    const QSet<QString> instructions = DefaultTransformAction::comparableShippedInstructions();
    EXPECT_TRUE(instructions.contains(englishInstructions));
    EXPECT_TRUE(instructions.contains(germanInstructions));
    EXPECT_TRUE(instructions.contains(QStringLiteral("Corrige seulement les fautes.")));
}

} // namespace
} // namespace corvalo
