#include "Application/SettingsReadNotice.h"

#include "UI/L10n.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvalo {

namespace {

// "clipboardLimit: 500" for a plain value; a list or an object is named by its key alone.
QString standIn(const QJsonObject& written, const QString& key) {
    const QJsonValue value = written.value(key);
    if (value.isArray() || value.isObject()) {
        return key;
    }
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return key + QStringLiteral(": ") + QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

std::optional<QString> settingsReadNotice(const AppSettings& settings) {
    if (settings.unreadableKeys.isEmpty()) {
        return std::nullopt;
    }
    if (settings.unreadableKeys.size() == AppSettings::keys().size()) {
        return L10n::string(
            QStringLiteral("settings.read_failed"),
            QStringLiteral("settings.json could not be read; Corvalo uses its default settings, and "
                           "no limit removes anything from the history. Changing any setting "
                           "saves the defaults."));
    }
    const QJsonObject written = settings.toJSON();
    QStringList standIns;
    for (const QString& key : settings.unreadableKeys) {
        standIns.append(standIn(written, key));
    }
    return L10n::string(
               QStringLiteral("settings.read_partly_failed"),
               QStringLiteral("Some values in settings.json could not be read; defaults stand in for them: "
                              "%@. A limit that could not be read removes nothing from the history. "
                              "Changing any setting saves these defaults."))
        .replace(QStringLiteral("%@"), standIns.join(QStringLiteral(", ")));
}

} // namespace corvalo
