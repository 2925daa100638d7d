#include "Persistence/SettingsStore.h"

#include "Models/TextRules.h"
#include "Persistence/AppPaths.h"
#include "UI/L10n.h"

#include <QDir>
#include <QJsonDocument>

#include <algorithm>

namespace corvalo {

namespace {

const QString settingsFileName = QStringLiteral("settings.json");

// The settings of an existing file, key by key; every key unreadable when the file is
// not a JSON object.
AppSettings readSettings(const JSONFile& file) {
    const auto bytes = file.read();
    if (!bytes) {
        return AppSettings::unreadable();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return AppSettings::unreadable();
    }
    return AppSettings::readingEachKey(document.object());
}

// Schema 1 shipped a default "Turn into bullets" action on the key L; the built-in
// bullet-list transform replaced it.
bool isRetiredBulletsDefault(const CustomTransformAction& action, const QSet<QString>& shippedBulletNames) {
    return action.keyEquivalent &&
           action.keyEquivalent->compare(QLatin1String("l"), Qt::CaseInsensitive) == 0 &&
           shippedBulletNames.contains(action.name);
}

} // namespace

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent), m_sourceContextGeneration(QUuid::createUuid()) {
    const auto root = AppPaths::root();
    if (!root) {
        // No data folder: the defaults live in memory for the run.
        return;
    }
    m_file = JSONFile(QDir(*root).filePath(settingsFileName));
    AppSettings loaded;
    if (m_file->exists()) {
        loaded = readSettings(*m_file);
        // Whatever the user had in a file that is not whole stays there, byte for
        // byte, until the user changes a setting: a hand edit away from readable.
        m_fileHeld = !loaded.unreadableKeys.isEmpty();
    }
    m_settings = migrated(std::move(loaded));
    save();
}

void SettingsStore::setSettings(const AppSettings& settings, SettingsChange change) {
    publish(change == SettingsChange::byUser ? releasingHeldFile(settings) : settings);
    save();
}

Expected<void, FileError> SettingsStore::saveSettings(const AppSettings& settings) {
    AppSettings saving = settings;
    saving.unreadableKeys.clear();
    if (m_file) {
        if (auto saved = m_file->save(saving.toJSON()); !saved) {
            return saved.error();
        }
    }
    publish(releasingHeldFile(std::move(saving)));
    return {};
}

AppSettings SettingsStore::releasingHeldFile(AppSettings settings) {
    m_fileHeld = false;
    settings.unreadableKeys.clear();
    return settings;
}

void SettingsStore::publish(const AppSettings& settings) {
    const bool sourceContextChanged = settings.captureSourceContext != m_settings.captureSourceContext;
    m_settings = settings;
    // Renewed before observers hear of the change, so that work they start on the
    // new settings already carries the new generation.
    if (sourceContextChanged) {
        m_sourceContextGeneration = QUuid::createUuid();
    }
    Q_EMIT settingsChanged(m_settings);
}

void SettingsStore::save() const {
    if (m_file && !m_fileHeld) {
        m_file->save(m_settings.toJSON()); // a failure is dropped; the next change tries again
    }
}

AppSettings SettingsStore::migrated(AppSettings settings) {
    settings.clipboardRetentionDays = std::clamp<qint64>(settings.clipboardRetentionDays, 1, 365);
    settings.screenshotRetentionDays = std::clamp<qint64>(settings.screenshotRetentionDays, 1, 90);
    settings.onboardingProgress = settings.onboardingProgress.restartedIfStale();

    for (const auto& [action, descriptor] : ShortcutDescriptor::defaults()) {
        settings.shortcuts.try_emplace(action, descriptor);
    }

    if (settings.schemaVersion < 2) {
        const QSet<QString> shippedBulletNames = L10n::everyShippedValue(
            QStringLiteral("default_action.bullets"), QStringLiteral("Turn into bullets"));
        settings.customActions.removeIf([&](const CustomTransformAction& action) {
            return isRetiredBulletsDefault(action, shippedBulletNames);
        });
        settings.schemaVersion = 3;
    } else if (settings.schemaVersion == 2) {
        settings.schemaVersion = 3;
    }

    for (CustomTransformAction& action : settings.customActions) {
        action = adoptingBuiltInDefault(std::move(action));
    }

    settings.schemaVersion = std::max(settings.schemaVersion, AppSettings::currentSchemaVersion);
    return settings;
}

CustomTransformAction SettingsStore::adoptingBuiltInDefault(CustomTransformAction action) {
    if (action.builtInDefaultID) {
        return action;
    }
    const QString name = text::normalizedForComparison(action.name);
    const QString instructions = text::normalizedForComparison(action.instructions);
    if (name.isEmpty() || instructions.isEmpty()) {
        return action;
    }
    if (DefaultTransformAction::comparableShippedNames().contains(name) &&
        DefaultTransformAction::comparableShippedInstructions().contains(instructions)) {
        action.builtInDefaultID = CustomTransformAction::typosDefaultID;
    }
    return action;
}

} // namespace corvalo
