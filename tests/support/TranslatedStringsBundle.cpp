#include "support/TranslatedStringsBundle.h"

#include "Persistence/UserDefaults.h"
#include "UI/L10n.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corvalo::testing {

TranslatedStringsBundle::TranslatedStringsBundle(const QMap<QString, QJsonObject>& tables)
    : m_previousDisplayLanguage(UserDefaults::value(UserDefaults::displayLanguageKey)) {
    const QDir bundle(m_folder.path());
    for (auto table = tables.constBegin(); table != tables.constEnd(); ++table) {
        const QString folder = table.key() + QStringLiteral(".lproj");
        bundle.mkpath(folder);
        QFile file(bundle.filePath(folder + QStringLiteral("/Localizable.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(table.value()).toJson()) < 0) {
            ADD_FAILURE() << "could not write the strings table of " << table.key().toStdString();
        }
    }
    L10n::setBaseBundlePathForTesting(m_folder.path());
}

TranslatedStringsBundle::~TranslatedStringsBundle() {
    L10n::setBaseBundlePathForTesting(std::nullopt);
    if (m_previousDisplayLanguage.isValid()) {
        UserDefaults::setValue(UserDefaults::displayLanguageKey, m_previousDisplayLanguage);
    } else {
        UserDefaults::remove(UserDefaults::displayLanguageKey);
    }
}

void TranslatedStringsBundle::setDisplayLanguage(const QString& language) {
    UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
}

} // namespace corvalo::testing
