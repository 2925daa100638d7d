#include "Persistence/UserDefaults.h"

#include "Persistence/AppPaths.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace corvalo {

const QString UserDefaults::displayLanguageKey = QStringLiteral("CorvaloDisplayLanguage");
const QString UserDefaults::summaryOutputLanguageKey = QStringLiteral("CorvaloSummaryOutputLanguage");
const QString UserDefaults::businessEmailOutputLanguageKey = QStringLiteral("CorvaloBusinessEmailOutputLanguage");

namespace {

// Opened per call on the path the XDG variables give now (QSettings' own default
// paths are fixed at first use): QSettings objects are cheap, share one cache per
// file, and are not safe to share across threads.
QSettings openStore() {
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QSettings(QDir(configHome).filePath(AppPaths::bundleIdentifier + QStringLiteral("/Corvalo.ini")),
                     QSettings::IniFormat);
}

} // namespace

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) {
    return openStore().value(key, fallback);
}

QString UserDefaults::string(const QString& key, const QString& fallback) {
    const QVariant stored = value(key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QString) {
        return fallback;
    }
    return stored.toString();
}

void UserDefaults::setValue(const QString& key, const QVariant& value) { openStore().setValue(key, value); }

void UserDefaults::remove(const QString& key) { openStore().remove(key); }

} // namespace corvalo
