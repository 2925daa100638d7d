#include "Application/SettingsReadNotice.h"

#include "UI/L10n.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvalo {

namespace {

// The values named one by one; more are summed up as "and N more", so that the notice
// stays short enough to be read whole in its toast.
constexpr qsizetype namedStandIns = 3;

// What stands in for an unreadable key: "clipboardLimit: 500" for a plain value; a list or
// an object is its defaults, or the entries that could be read when it was read in part.
QString standIn(const QJsonObject& written, const QJsonObject& defaults, const QString& key) {
    const QJsonValue value = written.value(key);
    if (value.isArray() || value.isObject()) {
        const bool readInPart = value != defaults.value(key);
        return readInPart ? L10n::string(QStringLiteral("settings.read_list_readable"),
                                         QStringLiteral("%@: the readable entries"))
                                .replace(QStringLiteral("%@"), key)
                          : L10n::string(QStringLiteral("settings.read_list_defaults"),
                                         QStringLiteral("%@: the defaults"))
                                .replace(QStringLiteral("%@"), key);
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
    const QJsonObject defaults = AppSettings().toJSON();
    const QStringList& keys = settings.unreadableKeys;
    // The warning comes first; the list that follows it is kept short.
    const qsizetype named = keys.size() <= namedStandIns ? keys.size() : namedStandIns - 1;
    QStringList standIns;
    for (qsizetype index = 0; index < named; ++index) {
        standIns.append(standIn(written, defaults, keys.at(index)));
    }
    if (named < keys.size()) {
        standIns.append(L10n::count(QStringLiteral("settings.read_more"), keys.size() - named,
                                    QStringLiteral("{count, plural, one {and # more} other {and # more}}")));
    }
    return L10n::string(
               QStringLiteral("settings.read_partly_failed"),
               QStringLiteral("Some values in settings.json could not be read. A limit that could not "
                              "be read removes nothing from the history. Changing any setting saves "
                              "the values that stand in for them: %@."))
        .replace(QStringLiteral("%@"), standIns.join(QStringLiteral(", ")));
}

} // namespace corvalo
