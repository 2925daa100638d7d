#include "Models/AppSettings.h"

#include "Models/JSONCoding.h"

#include <QJsonArray>

namespace corvalo {

namespace {

// An unversioned file is the oldest layout.
constexpr qint64 unversionedSchemaVersion = 1;

const QString schemaVersionKey = QStringLiteral("schemaVersion");
const QString clipboardLimitKey = QStringLiteral("clipboardLimit");
const QString clipboardRetentionDaysKey = QStringLiteral("clipboardRetentionDays");
const QString captureSourceContextKey = QStringLiteral("captureSourceContext");
const QString screenshotLimitKey = QStringLiteral("screenshotLimit");
const QString screenshotRetentionDaysKey = QStringLiteral("screenshotRetentionDays");
const QString storageBudgetBytesKey = QStringLiteral("storageBudgetBytes");
const QString preferredOCRLanguagesKey = QStringLiteral("preferredOCRLanguages");
const QString preferredTranslationLanguagesKey = QStringLiteral("preferredTranslationLanguages");
const QString shortcutsKey = QStringLiteral("shortcuts");
const QString customActionsKey = QStringLiteral("customActions");
const QString onboardingProgressKey = QStringLiteral("onboardingProgress");

// A list read element by element. Strict, the first element that does not decode refuses
// the list; otherwise it is left out alone and the list is marked incomplete.
struct ListReading {
    bool leavesOutFailures = false;
    bool complete = true;
    std::optional<DecodeError> firstFailure;

    // False when the list is refused.
    bool failed(DecodeError error) {
        complete = false;
        if (!firstFailure) {
            firstFailure = std::move(error);
        }
        return !leavesOutFailures;
    }
};

Decoded<QList<CustomTransformAction>> decodeCustomActions(const QJsonValue& value, ListReading& reading) {
    if (!value.isArray()) {
        return decodeFailure(QStringLiteral("expected an array of actions"));
    }
    QList<CustomTransformAction> actions;
    const QJsonArray array = value.toArray();
    actions.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto action = CustomTransformAction::fromJSON(array.at(i));
        if (action) {
            actions.append(std::move(action).value());
        } else if (reading.failed(action.error().at(QStringLiteral("[%1]").arg(i)))) {
            return *reading.firstFailure;
        }
    }
    return actions;
}

// The hot-key pairs of a file read leniently: a pair that does not decode is left out,
// and migration gives its action the default again.
Decoded<ShortcutMap> decodeShortcutPairs(const QJsonValue& value, ListReading& reading) {
    if (!reading.leavesOutFailures || !value.isArray()) {
        return decodeShortcutMap(value);
    }
    const QJsonArray array = value.toArray();
    ShortcutMap shortcuts;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        QJsonArray pair{array.at(i)};
        if (i + 1 < array.size()) {
            pair.append(array.at(i + 1));
        }
        auto decoded = decodeShortcutMap(pair);
        if (decoded) {
            for (const auto& [action, descriptor] : *decoded) {
                shortcuts.insert_or_assign(action, descriptor); // a repeated action keeps its last pair
            }
        } else {
            reading.failed(decoded.error().at(QStringLiteral("[%1]").arg(i)));
        }
    }
    return shortcuts;
}

// Reads every key, each on its own. A key that does not decode keeps the field's default
// and is named in `unreadable`; so is a list that lost elements.
class KeyReader {
public:
    KeyReader(const QJsonObject& object, bool leavesOutFailures)
        : m_object(object), m_leavesOutFailures(leavesOutFailures) {}

    template <typename Decoder, typename Value> void read(const QString& key, Decoder decode, Value& field) {
        auto decoded = json::orDefault(m_object, key, decode, field);
        if (!decoded) {
            fail(key, decoded.error());
            return;
        }
        field = std::move(decoded).value();
    }

    template <typename ListDecoder, typename Value>
    void readList(const QString& key, ListDecoder decode, Value& field) {
        ListReading reading{.leavesOutFailures = m_leavesOutFailures};
        read(
            key, [&](const QJsonValue& value) { return decode(value, reading); }, field);
        if (!reading.complete && !m_unreadable.contains(key)) {
            fail(key, reading.firstFailure->at(key));
        }
    }

    const QStringList& unreadable() const { return m_unreadable; }
    const std::optional<DecodeError>& firstError() const { return m_firstError; }

private:
    void fail(const QString& key, DecodeError error) {
        m_unreadable.append(key);
        if (!m_firstError) {
            m_firstError = std::move(error);
        }
    }

    const QJsonObject& m_object;
    bool m_leavesOutFailures;
    QStringList m_unreadable;
    std::optional<DecodeError> m_firstError;
};

AppSettings readKeys(KeyReader& reader) {
    // Every field starts at its default; the keys present replace them.
    AppSettings settings;
    settings.schemaVersion = unversionedSchemaVersion;
    reader.read(schemaVersionKey, json::decodeInt64, settings.schemaVersion);
    if (reader.unreadable().contains(schemaVersionKey)) {
        // A version that is there but unreadable is no sign of an old file: migrating as
        // if it were one would rewrite what the user set.
        settings.schemaVersion = AppSettings::currentSchemaVersion;
    }
    reader.read(clipboardLimitKey, json::decodeInt64, settings.clipboardLimit);
    reader.read(clipboardRetentionDaysKey, json::decodeInt64, settings.clipboardRetentionDays);
    reader.read(captureSourceContextKey, json::decodeBool, settings.captureSourceContext);
    reader.read(screenshotLimitKey, json::decodeInt64, settings.screenshotLimit);
    reader.read(screenshotRetentionDaysKey, json::decodeInt64, settings.screenshotRetentionDays);
    reader.read(storageBudgetBytesKey, json::decodeInt64, settings.storageBudgetBytes);
    reader.read(preferredOCRLanguagesKey, json::decodeStringArray, settings.preferredOCRLanguages);
    reader.read(preferredTranslationLanguagesKey, json::decodeStringArray,
                settings.preferredTranslationLanguages);
    reader.readList(shortcutsKey, decodeShortcutPairs, settings.shortcuts);
    reader.readList(customActionsKey, decodeCustomActions, settings.customActions);
    reader.read(onboardingProgressKey, OnboardingProgress::fromJSON, settings.onboardingProgress);
    return settings;
}

} // namespace

qint64 AppSettings::appliedClipboardLimit() const {
    if (unreadableKeys.contains(clipboardLimitKey)) {
        return noLimit;
    }
    return clipboardLimit > 0 ? clipboardLimit : lowestClipboardLimit;
}

qint64 AppSettings::appliedScreenshotLimit() const {
    if (unreadableKeys.contains(screenshotLimitKey)) {
        return noLimit;
    }
    return screenshotLimit > 0 ? screenshotLimit : lowestScreenshotLimit;
}

qint64 AppSettings::appliedStorageBudgetBytes() const {
    if (unreadableKeys.contains(storageBudgetBytesKey)) {
        return noLimit;
    }
    return largestReadableItemBytes();
}

qint64 AppSettings::largestReadableItemBytes() const {
    return storageBudgetBytes > 0 ? storageBudgetBytes : lowestStorageBudgetBytes;
}

std::optional<qint64> AppSettings::appliedClipboardRetentionDays() const {
    if (unreadableKeys.contains(clipboardRetentionDaysKey)) {
        return std::nullopt;
    }
    return clipboardRetentionDays;
}

std::optional<qint64> AppSettings::appliedScreenshotRetentionDays() const {
    if (unreadableKeys.contains(screenshotRetentionDaysKey)) {
        return std::nullopt;
    }
    return screenshotRetentionDays;
}

const QStringList& AppSettings::keys() {
    static const QStringList all{
        captureSourceContextKey,
        clipboardLimitKey,
        clipboardRetentionDaysKey,
        customActionsKey,
        onboardingProgressKey,
        preferredOCRLanguagesKey,
        preferredTranslationLanguagesKey,
        schemaVersionKey,
        screenshotLimitKey,
        screenshotRetentionDaysKey,
        shortcutsKey,
        storageBudgetBytesKey,
    };
    return all;
}

QList<CustomTransformAction> AppSettings::defaultCustomActions() {
    return {CustomTransformAction::makeTyposDefault()};
}

QJsonObject AppSettings::toJSON() const {
    QJsonArray actions;
    for (const CustomTransformAction& action : customActions) {
        actions.append(action.toJSON());
    }
    return QJsonObject{
        {captureSourceContextKey, captureSourceContext},
        {clipboardLimitKey, clipboardLimit},
        {clipboardRetentionDaysKey, clipboardRetentionDays},
        {customActionsKey, actions},
        {onboardingProgressKey, onboardingProgress.toJSON()},
        {preferredOCRLanguagesKey, json::toArray(preferredOCRLanguages)},
        {preferredTranslationLanguagesKey, json::toArray(preferredTranslationLanguages)},
        {schemaVersionKey, schemaVersion},
        {screenshotLimitKey, screenshotLimit},
        {screenshotRetentionDaysKey, screenshotRetentionDays},
        {shortcutsKey, encodeShortcutMap(shortcuts)},
        {storageBudgetBytesKey, storageBudgetBytes},
    };
}

Decoded<AppSettings> AppSettings::fromJSON(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a settings object"));
    }
    const QJsonObject object = value.toObject();
    KeyReader reader(object, false);
    AppSettings settings = readKeys(reader);
    if (reader.firstError()) {
        return *reader.firstError();
    }
    return settings;
}

AppSettings AppSettings::readingEachKey(const QJsonObject& object) {
    KeyReader reader(object, true);
    AppSettings settings = readKeys(reader);
    settings.unreadableKeys = reader.unreadable();
    return settings;
}

AppSettings AppSettings::unreadable() {
    AppSettings settings;
    settings.unreadableKeys = keys();
    return settings;
}

} // namespace corvalo
