#include "Platform/TesseractLanguages.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace corvalo {

namespace {

QString primarySubtag(const QString& identifier) {
    return identifier.section(QLatin1Char('-'), 0, 0);
}

} // namespace

const QList<TesseractLanguages::Language>& TesseractLanguages::table() {
    static const QList<Language> languages{
        {QStringLiteral("en-US"), QStringLiteral("eng")},
        {QStringLiteral("ja-JP"), QStringLiteral("jpn")},
        {QStringLiteral("zh-Hans"), QStringLiteral("chi_sim")},
        {QStringLiteral("zh-Hant"), QStringLiteral("chi_tra")},
        {QStringLiteral("ko-KR"), QStringLiteral("kor")},
        {QStringLiteral("de-DE"), QStringLiteral("deu")},
        {QStringLiteral("fr-FR"), QStringLiteral("fra")},
        {QStringLiteral("es-ES"), QStringLiteral("spa")},
        {QStringLiteral("pt-BR"), QStringLiteral("por")},
        {QStringLiteral("it-IT"), QStringLiteral("ita")},
        {QStringLiteral("ar-SA"), QStringLiteral("ara")},
        {QStringLiteral("ru-RU"), QStringLiteral("rus")},
        {QStringLiteral("uk-UA"), QStringLiteral("ukr")},
        {QStringLiteral("nl-NL"), QStringLiteral("nld")},
        {QStringLiteral("sv-SE"), QStringLiteral("swe")},
        {QStringLiteral("da-DK"), QStringLiteral("dan")},
        {QStringLiteral("nb-NO"), QStringLiteral("nor")},
        {QStringLiteral("fi-FI"), QStringLiteral("fin")},
        {QStringLiteral("pl-PL"), QStringLiteral("pol")},
        {QStringLiteral("cs-CZ"), QStringLiteral("ces")},
        {QStringLiteral("tr-TR"), QStringLiteral("tur")},
        {QStringLiteral("el-GR"), QStringLiteral("ell")},
        {QStringLiteral("he-IL"), QStringLiteral("heb")},
        {QStringLiteral("hi-IN"), QStringLiteral("hin")},
        {QStringLiteral("th-TH"), QStringLiteral("tha")},
        {QStringLiteral("vi-VN"), QStringLiteral("vie")},
        {QStringLiteral("id-ID"), QStringLiteral("ind")},
    };
    return languages;
}

std::optional<TesseractLanguages::Language> TesseractLanguages::language(const QString& identifier) {
    static const QRegularExpression plainTag(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    QString tag = identifier;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (!plainTag.match(tag).hasMatch()) {
        return std::nullopt;
    }
    tag = tag.toLower();
    const auto byIdentifier = [](const QString& wanted) -> std::optional<Language> {
        for (const Language& language : table()) {
            if (language.identifier.compare(wanted, Qt::CaseInsensitive) == 0) {
                return language;
            }
        }
        return std::nullopt;
    };
    if (auto exact = byIdentifier(tag)) {
        return exact;
    }
    const QString primary = primarySubtag(tag);
    if (primary == QStringLiteral("zh")) {
        static const QStringList traditional{QStringLiteral("zh-hant"), QStringLiteral("zh-tw"),
                                             QStringLiteral("zh-hk"), QStringLiteral("zh-mo")};
        for (const QString& prefix : traditional) {
            if (tag == prefix || tag.startsWith(prefix + QLatin1Char('-'))) {
                return byIdentifier(QStringLiteral("zh-Hant"));
            }
        }
        return byIdentifier(QStringLiteral("zh-Hans"));
    }
    if (primary == QStringLiteral("no") || primary == QStringLiteral("nn")) {
        return byIdentifier(QStringLiteral("nb-NO"));
    }
    for (const Language& language : table()) {
        if (primarySubtag(language.identifier).compare(primary, Qt::CaseInsensitive) == 0) {
            return language;
        }
    }
    return std::nullopt;
}

QStringList TesseractLanguages::dataNames(const QStringList& identifiers, const QSet<QString>& installed) {
    QStringList names;
    for (const QString& identifier : identifiers) {
        const std::optional<Language> known = language(identifier);
        if (known && installed.contains(known->dataName) && !names.contains(known->dataName)) {
            names.append(known->dataName);
        }
    }
    return names;
}

std::optional<QString> TesseractLanguages::dataNameForScript(const QString& script,
                                                             const QSet<QString>& installed) {
    static const QHash<QString, QStringList> candidates{
        {QStringLiteral("Latin"), {QStringLiteral("eng")}},
        {QStringLiteral("Japanese"), {QStringLiteral("jpn")}},
        {QStringLiteral("Katakana"), {QStringLiteral("jpn")}},
        {QStringLiteral("Hiragana"), {QStringLiteral("jpn")}},
        {QStringLiteral("Han"),
         {QStringLiteral("chi_sim"), QStringLiteral("chi_tra"), QStringLiteral("jpn")}},
        {QStringLiteral("Hangul"), {QStringLiteral("kor")}},
        {QStringLiteral("Korean"), {QStringLiteral("kor")}},
        {QStringLiteral("Arabic"), {QStringLiteral("ara")}},
        {QStringLiteral("Cyrillic"), {QStringLiteral("rus"), QStringLiteral("ukr")}},
        {QStringLiteral("Greek"), {QStringLiteral("ell")}},
        {QStringLiteral("Hebrew"), {QStringLiteral("heb")}},
        {QStringLiteral("Devanagari"), {QStringLiteral("hin")}},
        {QStringLiteral("Thai"), {QStringLiteral("tha")}},
    };
    for (const QString& name : candidates.value(script)) {
        if (installed.contains(name)) {
            return name;
        }
    }
    if (installed.contains(QStringLiteral("eng"))) {
        return QStringLiteral("eng");
    }
    for (const Language& language : table()) {
        if (installed.contains(language.dataName)) {
            return language.dataName;
        }
    }
    return std::nullopt;
}

QString TesseractLanguages::writingSystem(const QString& dataName) {
    static const QHash<QString, QString> systems{
        {QStringLiteral("jpn"), QStringLiteral("Japanese")},
        {QStringLiteral("chi_sim"), QStringLiteral("Chinese")},
        {QStringLiteral("chi_tra"), QStringLiteral("Chinese")},
        {QStringLiteral("kor"), QStringLiteral("Hangul")},
        {QStringLiteral("ara"), QStringLiteral("Arabic")},
        {QStringLiteral("rus"), QStringLiteral("Cyrillic")},
        {QStringLiteral("ukr"), QStringLiteral("Cyrillic")},
        {QStringLiteral("ell"), QStringLiteral("Greek")},
        {QStringLiteral("heb"), QStringLiteral("Hebrew")},
        {QStringLiteral("hin"), QStringLiteral("Devanagari")},
        {QStringLiteral("tha"), QStringLiteral("Thai")},
    };
    const bool known = std::any_of(table().cbegin(), table().cend(),
                                   [&](const Language& language) { return language.dataName == dataName; });
    if (!known) {
        return {};
    }
    return systems.value(dataName, QStringLiteral("Latin"));
}

QList<TesseractLanguages::ScriptSet> TesseractLanguages::scriptSets(const QStringList& names) {
    const QString latin = QStringLiteral("Latin");
    QStringList latinNames;
    QStringList systems;
    for (const QString& name : names) {
        const QString system = writingSystem(name);
        if (system == latin) {
            latinNames.append(name);
        } else if (!system.isEmpty() && !systems.contains(system)) {
            systems.append(system);
        }
    }
    QList<ScriptSet> sets;
    if (!latinNames.isEmpty()) {
        sets.append(ScriptSet{latin, latinNames.join(QLatin1Char('+'))});
    }
    for (const QString& system : systems) {
        QStringList own;
        for (const QString& name : names) {
            if (writingSystem(name) == system) {
                own.append(name);
            }
        }
        sets.append(ScriptSet{system, own.join(QLatin1Char('+'))});
    }
    return sets;
}

QString TesseractLanguages::packageName(const QString& dataName) {
    QString package = dataName;
    package.replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("tesseract-ocr-") + package;
}

QString TesseractLanguages::packageForIdentifier(const QString& identifier) {
    const std::optional<Language> known = language(identifier);
    return known ? packageName(known->dataName) : QString();
}

QSet<QString> TesseractLanguages::installedDataNames(const QString& tessdataPath) {
    QSet<QString> names;
    const QStringList files =
        QDir(tessdataPath).entryList({QStringLiteral("*.traineddata")}, QDir::Files | QDir::Readable);
    for (const QString& file : files) {
        names.insert(file.chopped(int(qstrlen(".traineddata"))));
    }
    return names;
}

QString TesseractLanguages::defaultDataPath() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        return prefix;
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

QStringList TesseractLanguages::installedIdentifiers(const QString& tessdataPath) {
    const QSet<QString> installed = installedDataNames(tessdataPath);
    QStringList identifiers;
    for (const Language& language : table()) {
        if (installed.contains(language.dataName)) {
            identifiers.append(language.identifier);
        }
    }
    return identifiers;
}

QList<std::pair<QString, QString>> TesseractLanguages::missingPackages(const QStringList& identifiers,
                                                                       const QString& tessdataPath) {
    const QSet<QString> installed = installedDataNames(tessdataPath);
    QList<std::pair<QString, QString>> missing;
    QSet<QString> listed;
    for (const QString& identifier : identifiers) {
        const auto known = language(identifier);
        if (known && !installed.contains(known->dataName) && !listed.contains(known->dataName)) {
            listed.insert(known->dataName);
            missing.append({identifier, packageName(known->dataName)});
        }
    }
    return missing;
}

} // namespace corvalo
