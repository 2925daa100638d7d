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

    friend bool operator==(const AppSettings&, const AppSettings&) = default;

    // The limits as the histories apply them. The file keeps what the user wrote, but a
    // limit of 0 or less (which only a hand-edited file can hold) would empty a history
    // or keep one item: it counts as the lowest value the settings window offers.
    static constexpr qint64 lowestClipboardLimit = 50;
    static constexpr qint64 lowestScreenshotLimit = 20;
    static constexpr qint64 lowestStorageBudgetBytes = qint64{100} * 1024 * 1024;
    qint64 appliedClipboardLimit() const {
        return clipboardLimit > 0 ? clipboardLimit : lowestClipboardLimit;
    }
    qint64 appliedScreenshotLimit() const {
        return screenshotLimit > 0 ? screenshotLimit : lowestScreenshotLimit;
    }
    qint64 appliedStorageBudgetBytes() const {
        return storageBudgetBytes > 0 ? storageBudgetBytes : lowestStorageBudgetBytes;
    }

    // The one shipped action, made afresh (new identifier, texts in the display
    // language of this moment).
    static QList<CustomTransformAction> defaultCustomActions();

    // All twelve keys.
    QJsonObject toJSON() const;
    // Each key on its own: missing or null takes its default ("schemaVersion" 1, the
    // oldest layout). A value of the wrong type, a number out of range, or a hot-key
    // map, action or tutorial progress that does not decode refuses the whole record.
    static Decoded<AppSettings> fromJSON(const QJsonValue& value);
};

} // namespace corvalo

Q_DECLARE_METATYPE(corvalo::AppSettings)
