#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace corvalo::testing {

// A localisation bundle of the test's own strings tables, used by every text lookup
// while the object lives; the display language set through it is restored after.
class TranslatedStringsBundle {
public:
    // One table per language code ("de" -> {"default_action.typos": "..."}).
    explicit TranslatedStringsBundle(const QMap<QString, QJsonObject>& tables);
    ~TranslatedStringsBundle();
    TranslatedStringsBundle(const TranslatedStringsBundle&) = delete;
    TranslatedStringsBundle& operator=(const TranslatedStringsBundle&) = delete;

    void setDisplayLanguage(const QString& language);

private:
    QTemporaryDir m_folder;
    QVariant m_previousDisplayLanguage;
};

} // namespace corvalo::testing
