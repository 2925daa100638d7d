#include "Models/TransformActions.h"

#include "Models/JSONCoding.h"
#include "Models/TextRules.h"
#include "UI/L10n.h"

namespace corvalo {

const QString CustomTransformAction::typosDefaultID = QStringLiteral("typos");

namespace {

const QString typosNameKey = QStringLiteral("default_action.typos");
const QString typosNameEnglish = QStringLiteral("Fix typos only");
const QString typosInstructionKey = QStringLiteral("default_action.typos_instruction");
const QString typosInstructionEnglish =
    QStringLiteral("Fix only clear spelling and typing errors without changing the meaning or tone.");

QString localizedTyposName() {
    return L10n::string(typosNameKey, typosNameEnglish);
}
QString localizedTyposInstructions() {
    return L10n::string(typosInstructionKey, typosInstructionEnglish);
}

QSet<QString> comparableShippedValues(const QString& key, const QString& english) {
    QSet<QString> values;
    for (const QString& value : L10n::everyShippedValue(key, english)) {
        values.insert(text::normalizedForComparison(value));
    }
    return values;
}

} // namespace

QString CustomTransformAction::displayName() const {
    return isTyposDefault() ? localizedTyposName() : name;
}

QString CustomTransformAction::resolvedInstructions() const {
    return isTyposDefault() ? localizedTyposInstructions() : instructions;
}

void CustomTransformAction::setDisplayName(const QString& newName) {
    if (newName == displayName()) {
        return;
    }
    // Resolved while the marker is still set: an edited default keeps the
    // instructions the user saw, in the display language of this moment.
    instructions = resolvedInstructions();
    name = newName;
    builtInDefaultID.reset();
}

void CustomTransformAction::setInstructions(const QString& newInstructions) {
    if (newInstructions == resolvedInstructions()) {
        return;
    }
    name = displayName();
    instructions = newInstructions;
    builtInDefaultID.reset();
}

CustomTransformAction CustomTransformAction::makeTyposDefault() {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = localizedTyposName();
    action.instructions = localizedTyposInstructions();
    action.keyEquivalent = QStringLiteral("f");
    action.isEnabled = true;
    action.autoCopiesResult = true;
    action.order = 0;
    action.builtInDefaultID = typosDefaultID;
    return action;
}

QJsonObject CustomTransformAction::toJSON() const {
    QJsonObject object{
        {QStringLiteral("id"), json::encodeUUID(id)},           {QStringLiteral("name"), name},
        {QStringLiteral("instructions"), instructions},         {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("autoCopiesResult"), autoCopiesResult}, {QStringLiteral("order"), order},
    };
    if (keyEquivalent) {
        object.insert(QStringLiteral("keyEquivalent"), *keyEquivalent);
    }
    if (builtInDefaultID) {
        object.insert(QStringLiteral("builtInDefaultID"), *builtInDefaultID);
    }
    return object;
}

Decoded<CustomTransformAction> CustomTransformAction::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected an action object"));
    }
    const QJsonObject object = value.toObject();
    auto id = json::required(object, QStringLiteral("id"), json::decodeUUID);
    if (!id) {
        return id.error();
    }
    auto name = json::required(object, QStringLiteral("name"), json::decodeString);
    if (!name) {
        return name.error();
    }
    auto instructions = json::required(object, QStringLiteral("instructions"), json::decodeString);
    if (!instructions) {
        return instructions.error();
    }
    auto keyEquivalent = json::optional(object, QStringLiteral("keyEquivalent"), json::decodeString);
    if (!keyEquivalent) {
        return keyEquivalent.error();
    }
    const auto isEnabled = json::required(object, QStringLiteral("isEnabled"), json::decodeBool);
    if (!isEnabled) {
        return isEnabled.error();
    }
    const auto autoCopiesResult =
        json::required(object, QStringLiteral("autoCopiesResult"), json::decodeBool);
    if (!autoCopiesResult) {
        return autoCopiesResult.error();
    }
    const auto order = json::required(object, QStringLiteral("order"), json::decodeInt64);
    if (!order) {
        return order.error();
    }
    auto builtInDefaultID = json::optional(object, QStringLiteral("builtInDefaultID"), json::decodeString);
    if (!builtInDefaultID) {
        return builtInDefaultID.error();
    }

    CustomTransformAction action;
    action.id = *id;
    action.name = std::move(*name);
    action.instructions = std::move(*instructions);
    action.keyEquivalent = std::move(*keyEquivalent);
    action.isEnabled = *isEnabled;
    action.autoCopiesResult = *autoCopiesResult;
    action.order = *order;
    action.builtInDefaultID = std::move(*builtInDefaultID);
    return action;
}

size_t qHash(const CustomTransformAction& action, size_t seed) {
    return qHashMulti(seed, action.id, action.name, action.instructions,
                      action.keyEquivalent.value_or(QString()), action.keyEquivalent.has_value(),
                      action.isEnabled, action.autoCopiesResult, action.order,
                      action.builtInDefaultID.value_or(QString()), action.builtInDefaultID.has_value());
}

namespace DefaultTransformAction {

QSet<QString> comparableShippedNames() {
    return comparableShippedValues(typosNameKey, typosNameEnglish);
}

QSet<QString> comparableShippedInstructions() {
    return comparableShippedValues(typosInstructionKey, typosInstructionEnglish);
}

} // namespace DefaultTransformAction

} // namespace corvalo
