#include "Intelligence/ModelServerConfiguration.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace corvalo {

namespace {

QString primarySubtag(const QString& code) {
    QString normalized = code.trimmed();
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    return normalized.section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

const QStringList ModelServerConfiguration::defaultLanguages{
    QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("ja"),
    QStringLiteral("ko"), QStringLiteral("pt"), QStringLiteral("zh")};

ModelServerConfiguration ModelServerConfiguration::fromEnvironment() {
    return make(qEnvironmentVariable("CORVALO_MODEL_URL"), qEnvironmentVariable("CORVALO_MODEL"),
                qEnvironmentVariable("CORVALO_MODEL_LANGUAGES"));
}

ModelServerConfiguration ModelServerConfiguration::make(const QString& url, const QString& model,
                                                        const QString& languages) {
    ModelServerConfiguration configuration;
    configuration.configuredUrl = url.trimmed();
    configuration.model = model.trimmed();
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    configuration.languages = languages.split(separators, Qt::SkipEmptyParts);
    if (configuration.languages.isEmpty()) {
        configuration.languages = defaultLanguages;
    }
    const QUrl parsed(configuration.configuredUrl, QUrl::StrictMode);
    if (!configuration.configuredUrl.isEmpty() && parsed.isValid() && isLoopbackUrl(parsed)) {
        QUrl base = parsed;
        // A bare server address means its usual API root.
        if (base.path().isEmpty() || base.path() == QStringLiteral("/")) {
            base.setPath(QStringLiteral("/v1"));
        }
        base.setQuery(QString());
        base.setFragment(QString());
        configuration.baseUrl = base;
    }
    return configuration;
}

FoundationModelAvailability ModelServerConfiguration::addressAvailability() const {
    if (configuredUrl.isEmpty()) {
        return FoundationModelAvailability::modelNotEnabled;
    }
    if (!baseUrl.isValid()) {
        return FoundationModelAvailability::deviceNotEligible;
    }
    return FoundationModelAvailability::available;
}

bool ModelServerConfiguration::supportsLanguage(const QString& code) const {
    const QString wanted = primarySubtag(code);
    if (wanted.isEmpty()) {
        return false;
    }
    for (const QString& language : languages) {
        if (primarySubtag(language) == wanted) {
            return true;
        }
    }
    return false;
}

QUrl ModelServerConfiguration::endpoint(const QString& path) const {
    QUrl url = baseUrl;
    QString basePath = url.path();
    if (!basePath.endsWith(QLatin1Char('/'))) {
        basePath += QLatin1Char('/');
    }
    url.setPath(basePath + path);
    return url;
}

bool ModelServerConfiguration::isLoopbackUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host.isEmpty()) {
        return false;
    }
    if (host == QStringLiteral("localhost")) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace corvalo
