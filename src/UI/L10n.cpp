#include "UI/L10n.h"

#include "Persistence/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/uloc.h>

namespace corvalo {

const QStringList L10n::shippedLanguages = {
    QStringLiteral("ar"),      QStringLiteral("de"),     QStringLiteral("en"), QStringLiteral("es"),
    QStringLiteral("fr"),      QStringLiteral("ja"),     QStringLiteral("ko"), QStringLiteral("pt-BR"),
    QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant")};

namespace {

const QString bundleName = QStringLiteral("Corvalo_Corvalo.bundle");
const QString tableName = QStringLiteral("Localizable.json");
const QString lprojSuffix = QStringLiteral(".lproj");
const QString systemLanguage = QStringLiteral("system");

QMutex& stateMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<QString>& testingBasePath() {
    static std::optional<QString> path;
    return path;
}

QString executableFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// The strings table of one .lproj folder. Tables are read once per file version;
// a table that cannot be read is empty, so every lookup falls back to English.
QHash<QString, QString> table(const QString& lprojFolder) {
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        QHash<QString, QString> texts;
    };
    static QHash<QString, Cached> cache;

    const QString path = QDir(lprojFolder).filePath(tableName);
    const QFileInfo info(path);
    QMutexLocker lock(&stateMutex());
    auto it = cache.find(path);
    if (it != cache.end() && it->modified == info.lastModified() && it->size == info.size()) {
        return it->texts;
    }
    Cached entry{info.lastModified(), info.size(), {}};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto value = object.constBegin(); value != object.constEnd(); ++value) {
            if (value->isString()) {
                entry.texts.insert(value.key(), value->toString());
            }
        }
    }
    cache.insert(path, entry);
    return entry.texts;
}

bool isLprojFolder(const QString& path) {
    return path.endsWith(lprojSuffix, Qt::CaseInsensitive);
}

// The localisation the system's language preferences pick among those in the bundle.
QString systemLocalization(const QString& basePath) {
    const QStringList preferred = QLocale::system().uiLanguages();
    for (QString language : preferred) {
        language.replace(QLatin1Char('_'), QLatin1Char('-'));
        QStringList candidates{language};
        const QLocale locale(language);
        if (locale.language() == QLocale::Chinese) {
            const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
                                     locale.territory() == QLocale::Taiwan ||
                                     locale.territory() == QLocale::HongKong ||
                                     locale.territory() == QLocale::Macao;
            candidates.append(traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans"));
        }
        if (locale.language() == QLocale::Portuguese) {
            candidates.append(QStringLiteral("pt-BR"));
        }
        candidates.append(language.section(QLatin1Char('-'), 0, 0));
        for (const QString& candidate : candidates) {
            if (auto folder = L10n::lprojPath(candidate, basePath)) {
                return *folder;
            }
        }
    }
    return L10n::lprojPath(QStringLiteral("en"), basePath).value_or(basePath);
}

QString lookup(const QString& bundlePath, const QString& key, const QString& fallback) {
    const QString folder = isLprojFolder(bundlePath) ? bundlePath : systemLocalization(bundlePath);
    return table(folder).value(key, fallback);
}

// The key's text in one language folder, or none.
std::optional<QString> entry(const QString& lprojFolder, const QString& key) {
    const QHash<QString, QString> texts = table(lprojFolder);
    const auto found = texts.constFind(key);
    return found != texts.constEnd() ? std::optional(*found) : std::nullopt;
}

// A count text in ICU's plural form ("{count, plural, one {# item} other {# items}}"),
// filled with the plural rules and number format of `language`; none for any other text
// (or one ICU cannot read).
std::optional<QString> pluralText(const QString& format, qint64 value, const QString& language) {
    static const QRegularExpression plural(QStringLiteral(R"(^\s*\{\s*(\w+)\s*,\s*plural\s*,)"));
    const QRegularExpressionMatch match = plural.match(format);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    const icu::MessageFormat message(
        icu::UnicodeString(reinterpret_cast<const char16_t*>(format.utf16()), int32_t(format.size())), locale,
        status);
    const QString name = match.captured(1);
    const icu::UnicodeString names[] = {
        icu::UnicodeString(reinterpret_cast<const char16_t*>(name.utf16()), int32_t(name.size()))};
    const icu::Formattable arguments[] = {icu::Formattable(int64_t(value))};
    icu::UnicodeString result;
    message.format(names, arguments, 1, result, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

// The first printf-style integer placeholder ("%d", "%ld", "%lld", "%1$d", "%u").
const QRegularExpression& integerPlaceholder() {
    static const QRegularExpression pattern(QStringLiteral("%(?:\\d+\\$)?(?:ll|l|q|z|j|t|h|hh)?[diu]"));
    return pattern;
}

QString minimalIdentifier(const QString& identifier) {
    QString tag = identifier;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QByteArray input = tag.toUtf8();
    char localeID[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(input.constData(), localeID, sizeof localeID, nullptr, &status);
    if (U_FAILURE(status)) {
        return tag;
    }
    char minimized[ULOC_FULLNAME_CAPACITY] = {};
    uloc_minimizeSubtags(localeID, minimized, sizeof minimized, &status);
    if (U_FAILURE(status)) {
        return tag;
    }
    char result[ULOC_FULLNAME_CAPACITY] = {};
    uloc_toLanguageTag(minimized, result, sizeof result, false, &status);
    if (U_FAILURE(status) || result[0] == '\0') {
        return tag;
    }
    return QString::fromUtf8(result);
}

QString currentLocaleIdentifier() {
    return QLocale::system().name();
}

} // namespace

bool L10n::isPlainLanguageTag(const QString& text) {
    static const QRegularExpression tag(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]{2,8}(?:[-_][A-Za-z0-9]{1,8})*")));
    return text.size() <= 64 && tag.match(text).hasMatch();
}

QString L10n::displayLanguage() {
    const QString stored = UserDefaults::string(UserDefaults::displayLanguageKey, systemLanguage);
    // The value comes from a user-editable file and selects a folder: only a plain
    // language tag may do that.
    if (stored == systemLanguage || !isPlainLanguageTag(stored)) {
        return systemLanguage;
    }
    return stored;
}

QLocale L10n::displayLocale() {
    const QString language = displayLanguage();
    return language == systemLanguage ? QLocale::system() : QLocale(language);
}

QString L10n::textLanguage() {
    const QString language = displayLanguage();
    return language == systemLanguage ? systemLocalizationLanguage() : language;
}

QString L10n::systemLocalizationLanguage() {
    const QString folder = systemLocalization(baseBundlePath());
    return isLprojFolder(folder) ? QFileInfo(folder).completeBaseName() : QStringLiteral("en");
}

QString L10n::baseBundlePath() {
    {
        QMutexLocker lock(&stateMutex());
        if (testingBasePath()) {
            return *testingBasePath();
        }
    }
    static const QString path = bundlePathForExecutableIn(executableFolder());
    return path;
}

QString L10n::bundlePathForExecutableIn(const QString& executableFolder) {
    const QDir folder(executableFolder);
    const QString beside = folder.filePath(bundleName);
    if (QFileInfo(beside).isDir()) {
        return beside;
    }
    // An installed program keeps its resources under share/.
    return QDir::cleanPath(folder.filePath(QStringLiteral("../share/corvalo/") + bundleName));
}

void L10n::setBaseBundlePathForTesting(const std::optional<QString>& path) {
    QMutexLocker lock(&stateMutex());
    testingBasePath() = path;
}

std::optional<QString> L10n::lprojPath(const QString& code, const QString& bundlePath) {
    if (!isPlainLanguageTag(code)) {
        return std::nullopt;
    }
    const QDir bundle(bundlePath);
    const QString exact = bundle.filePath(code + lprojSuffix);
    if (QFileInfo(exact).isDir()) {
        return exact;
    }
    const QString wanted = (code + lprojSuffix).toLower();
    const QStringList entries = bundle.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (entry.toLower() == wanted) {
            return bundle.filePath(entry);
        }
    }
    return std::nullopt;
}

QString L10n::resourceBundle(const QString& language, const std::optional<QString>& baseBundle) {
    const QString base = baseBundle.value_or(baseBundlePath());
    if (language == systemLanguage) {
        return base;
    }
    return lprojPath(language, base).value_or(base);
}

QString L10n::string(const QString& key, const QString& fallback) {
    return lookup(resourceBundle(displayLanguage()), key, fallback);
}

QString L10n::count(const QString& key, qint64 value, const QString& fallback) {
    // The text follows the plural rules of the language it is written in: the display
    // language's table, else the English table, else the English default at the call.
    const QString base = baseBundlePath();
    const QString displayBundle = resourceBundle(displayLanguage(), base);
    const QString displayFolder =
        isLprojFolder(displayBundle) ? displayBundle : systemLocalization(displayBundle);
    QString format = fallback;
    QString language = QStringLiteral("en");
    if (const auto own = entry(displayFolder, key)) {
        format = *own;
        language = QFileInfo(displayFolder).completeBaseName();
    } else if (const auto english = lprojPath(QStringLiteral("en"), base)) {
        format = entry(*english, key).value_or(fallback);
    }
    if (const std::optional<QString> plural = pluralText(format, value, language)) {
        return *plural;
    }
    const QRegularExpressionMatch match = integerPlaceholder().match(format);
    if (match.hasMatch()) {
        QLocale locale = displayLocale();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        format.replace(match.capturedStart(), match.capturedLength(), locale.toString(value));
    }
    return format.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QSet<QString> L10n::everyShippedValue(const QString& key, const QString& fallback) {
    QSet<QString> values{fallback};
    const QString base = baseBundlePath();
    for (const QString& language : shippedLanguages) {
        values.insert(lookup(resourceBundle(language, base), key, fallback));
    }
    return values;
}

QString L10n::resolvedOutputLanguageIdentifier(const QString& selection, const QString& displayLanguage,
                                               const QString& currentLocaleIdentifier) {
    QString chosen;
    if (!selection.isEmpty()) {
        chosen = selection;
    } else if (displayLanguage != systemLanguage) {
        chosen = displayLanguage;
    } else {
        chosen = currentLocaleIdentifier;
    }
    return minimalIdentifier(chosen);
}

QString L10n::summaryOutputLanguageIdentifier() {
    return resolvedOutputLanguageIdentifier(UserDefaults::string(UserDefaults::summaryOutputLanguageKey),
                                            displayLanguage(), currentLocaleIdentifier());
}

QString L10n::businessEmailOutputLanguageIdentifier() {
    return resolvedOutputLanguageIdentifier(
        UserDefaults::string(UserDefaults::businessEmailOutputLanguageKey), displayLanguage(),
        currentLocaleIdentifier());
}

QString L10n::generatedOutputLanguageIdentifier() {
    return resolvedOutputLanguageIdentifier(QString(), displayLanguage(), currentLocaleIdentifier());
}

} // namespace corvalo
