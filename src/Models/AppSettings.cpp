#include "Models/AppSettings.h"

#include "Models/JSONCoding.h"

#include <QJsonArray>

namespace corvalo {

namespace {

// An unversioned file is the oldest layout.
constexpr qint64 unversionedSchemaVersion = 1;

Decoded<QList<CustomTransformAction>> decodeCustomActions(const QJsonValue& value) {
    if (!value.isArray()) {
        return decodeFailure(QStringLiteral("expected an array of actions"));
    }
    QList<CustomTransformAction> actions;
    const QJsonArray array = value.toArray();
    actions.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto action = CustomTransformAction::fromJSON(array.at(i));
        if (!action) {
            return action.error().at(QStringLiteral("[%1]").arg(i));
        }
        actions.append(std::move(action).value());
    }
    return actions;
}

// Reads one key into the field, taking the field's current value (its default) when
// the key is absent. False, with the error, when a present value does not decode.
template <typename Decoder, typename Value>
bool read(const QJsonObject& object, const QString& key, Decoder decode, Value& field,
          std::optional<DecodeError>& error) {
    auto decoded = json::orDefault(object, key, decode, field);
    if (!decoded) {
        error = decoded.error();
        return false;
    }
    field = std::move(decoded).value();
    return true;
}

} // namespace

QList<CustomTransformAction> AppSettings::defaultCustomActions() {
    return {CustomTransformAction::makeTyposDefault()};
}

QJsonObject AppSettings::toJSON() const {
    QJsonArray actions;
    for (const CustomTransformAction& action : customActions) {
        actions.append(action.toJSON());
    }
    return QJsonObject{
        {QStringLiteral("captureSourceContext"), captureSourceContext},
        {QStringLiteral("clipboardLimit"), clipboardLimit},
        {QStringLiteral("clipboardRetentionDays"), clipboardRetentionDays},
        {QStringLiteral("customActions"), actions},
        {QStringLiteral("onboardingProgress"), onboardingProgress.toJSON()},
        {QStringLiteral("preferredOCRLanguages"), json::toArray(preferredOCRLanguages)},
        {QStringLiteral("preferredTranslationLanguages"), json::toArray(preferredTranslationLanguages)},
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("screenshotLimit"), screenshotLimit},
        {QStringLiteral("screenshotRetentionDays"), screenshotRetentionDays},
        {QStringLiteral("shortcuts"), encodeShortcutMap(shortcuts)},
        {QStringLiteral("storageBudgetBytes"), storageBudgetBytes},
    };
}

Decoded<AppSettings> AppSettings::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a settings object"));
    }
    const QJsonObject object = value.toObject();

    // Every field starts at its default; the keys present replace them.
    AppSettings settings;
    settings.schemaVersion = unversionedSchemaVersion;

    std::optional<DecodeError> error;
    const bool decoded =
        read(object, QStringLiteral("schemaVersion"), json::decodeInt64, settings.schemaVersion, error) &&
        read(object, QStringLiteral("clipboardLimit"), json::decodeInt64, settings.clipboardLimit, error) &&
        read(object, QStringLiteral("clipboardRetentionDays"), json::decodeInt64,
             settings.clipboardRetentionDays, error) &&
        read(object, QStringLiteral("captureSourceContext"), json::decodeBool, settings.captureSourceContext,
             error) &&
        read(object, QStringLiteral("screenshotLimit"), json::decodeInt64, settings.screenshotLimit, error) &&
        read(object, QStringLiteral("screenshotRetentionDays"), json::decodeInt64,
             settings.screenshotRetentionDays, error) &&
        read(object, QStringLiteral("storageBudgetBytes"), json::decodeInt64, settings.storageBudgetBytes,
             error) &&
        read(object, QStringLiteral("preferredOCRLanguages"), json::decodeStringArray,
             settings.preferredOCRLanguages, error) &&
        read(object, QStringLiteral("preferredTranslationLanguages"), json::decodeStringArray,
             settings.preferredTranslationLanguages, error) &&
        read(object, QStringLiteral("shortcuts"), decodeShortcutMap, settings.shortcuts, error) &&
        read(object, QStringLiteral("customActions"), decodeCustomActions, settings.customActions, error) &&
        read(object, QStringLiteral("onboardingProgress"), OnboardingProgress::fromJSON,
             settings.onboardingProgress, error);
    if (!decoded) {
        return *error;
    }
    return settings;
}

} // namespace corvalo
