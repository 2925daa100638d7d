#pragma once

#include <QString>
#include <QVariant>

namespace corvalo {

// The user-defaults store: small preferences that live outside settings.json
// (languages, window frames, the update switch), in
// $XDG_CONFIG_HOME/org.corvalo.Corvalo/Corvalo.ini.
class UserDefaults {
public:
    UserDefaults() = delete;

    static const QString displayLanguageKey;             // "CorvaloDisplayLanguage"
    static const QString summaryOutputLanguageKey;       // "CorvaloSummaryOutputLanguage"
    static const QString businessEmailOutputLanguageKey; // "CorvaloBusinessEmailOutputLanguage"

    static QVariant value(const QString& key, const QVariant& fallback = {});
    // A string value, or the fallback when absent or not a string.
    static QString string(const QString& key, const QString& fallback = {});
    static void setValue(const QString& key, const QVariant& value);
    static void remove(const QString& key);
};

} // namespace corvalo
