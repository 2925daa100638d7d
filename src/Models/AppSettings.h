#pragma once

#include "Models/Decoded.h"
#include "Models/Onboarding.h"
#include "Models/ShortcutDescriptor.h"
#include "Models/TransformActions.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QStringList>

#include <limits>
#include <optional>

namespace corvalo {

// Every user setting of the program, kept whole in settings.json.
struct AppSettings {
    static constexpr qint64 currentSchemaVersion = 5;

    qint64 schemaVersion = currentSchemaVersion;
    qint64 clipboardLimit = 500;
    qint64 clipboardRetentionDays = 90; // 1 to 365 once loaded
    bool captureSourceContext = true;
    qint64 screenshotLimit = 100;
    qint64 screenshotRetentionDays = 30;                   // 1 to 90 once loaded
    qint64 storageBudgetBytes = qint64{500} * 1024 * 1024; // 500 MiB
    QStringList preferredOCRLanguages{QStringLiteral("ja-JP"), QStringLiteral("en-US")};
    QStringList preferredTranslationLanguages{QStringLiteral("ja"), QStringLiteral("en")};
    ShortcutMap shortcuts = ShortcutDescriptor::defaults();
    QList<CustomTransformAction> customActions = defaultCustomActions();
    OnboardingProgress onboardingProgress;
    // The keys of settings.json that held something unreadable when this record was read;
    // their fields stand at their defaults. Never written: the file keeps what the user
    // wrote until the user changes a setting, and a record saved then is whole again.
    QStringList unreadableKeys;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;

    // The limits as the histories apply them. The file keeps what the user wrote, but a
    // limit of 0 or less (which only a hand-edited file can hold) would empty a history
    // or keep one item: it counts as the lowest value the settings window offers.
    static constexpr qint64 lowestClipboardLimit = 50;
    static constexpr qint64 lowestScreenshotLimit = 20;
    // A limit whose key could not be read is not applied at all (the default standing in
    // is not the user's choice): nothing is removed by it until the file is whole again.
    static constexpr qint64 lowestStorageBudgetBytes = qint64{100} * 1024 * 1024;
    static constexpr qint64 noLimit = std::numeric_limits<qint64>::max();
    qint64 appliedClipboardLimit() const;
    qint64 appliedScreenshotLimit() const;
    qint64 appliedStorageBudgetBytes() const;
    // The retention days, none while their key could not be read.
    std::optional<qint64> appliedClipboardRetentionDays() const;
    std::optional<qint64> appliedScreenshotRetentionDays() const;
    // The most bytes one copied item may take while it is read: the budget, or its
    // default while the budget could not be read, so that reading stays bounded.
    qint64 largestReadableItemBytes() const;

    // The one shipped action, made afresh (new identifier, texts in the display
    // language of this moment).
    static QList<CustomTransformAction> defaultCustomActions();

    // All twelve keys.
    QJsonObject toJSON() const;
    // Each key on its own: missing or null takes its default ("schemaVersion" 1, the
    // oldest layout). A value of the wrong type, a number out of range, or a hot-key
    // map, action or tutorial progress that does not decode refuses the whole record.
    static Decoded<AppSettings> fromJSON(const QJsonValue& value);
    // The same rules key by key, as a hand-edited file is read: a key that does not
    // decode keeps its default and is named in unreadableKeys; every other key is used.
    // A hot-key pair or a custom action that does not decode is left out alone.
    static AppSettings readingEachKey(const QJsonObject& object);
    // A file that could not be read at all: the defaults, with every key unreadable.
    static AppSettings unreadable();
    static const QStringList& keys();
};

} // namespace corvalo

Q_DECLARE_METATYPE(corvalo::AppSettings)
