#include "Intelligence/LocalTranslation.h"

#include "Intelligence/FoundationModelService.h"
#include "Intelligence/MainThread.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/TranslationLanguagePlanner.h"
#include "UI/L10n.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <unicode/locid.h>

#include <array>
#include <memory>

namespace corvalo {

namespace {

constexpr int apertiumTimeoutMs = 60000;

// Debian's Apertium packages between languages the program offers; each brings both
// directions of its pair.
struct PackagedPair {
    const char* first;
    const char* second;
    const char* package;
};
constexpr std::array packagedPairs{
    PackagedPair{"en", "es", "apertium-eng-spa"}, PackagedPair{"en", "ca", "apertium-eng-cat"},
    PackagedPair{"fr", "es", "apertium-fr-es"},   PackagedPair{"es", "pt", "apertium-es-pt"},
    PackagedPair{"es", "it", "apertium-spa-ita"}, PackagedPair{"es", "ca", "apertium-spa-cat"},
    PackagedPair{"fr", "ca", "apertium-fra-cat"}, PackagedPair{"pt", "ca", "apertium-por-cat"},
    PackagedPair{"ca", "it", "apertium-cat-ita"}, PackagedPair{"es", "gl", "apertium-es-gl"},
    PackagedPair{"en", "gl", "apertium-en-gl"},   PackagedPair{"pt", "gl", "apertium-pt-gl"},
    PackagedPair{"es", "ro", "apertium-es-ro"},   PackagedPair{"ru", "uk", "apertium-rus-ukr"},
};

// The names Apertium may use for a language: the two-letter code and ICU's three-letter one.
QStringList apertiumNames(const QString& code) {
    const QString primary =
        TranslationLanguagePlanner::normalizedLanguageCode(code).section(QLatin1Char('-'), 0, 0);
    QStringList names{primary.toLower()};
    const icu::Locale locale(primary.toUtf8().constData());
    const QString three = QString::fromLatin1(locale.getISO3Language());
    if (!three.isEmpty() && !names.contains(three)) {
        names.append(three);
    }
    return names;
}

QString translationFailed() {
    return L10n::string(QStringLiteral("error.translation.failed"),
                        QStringLiteral("The translation failed."));
}

} // namespace

LocalTranslation::LocalTranslation(ModelServer* server) : m_server(server) {}

LocalTranslation& LocalTranslation::shared() {
    static LocalTranslation* translation = new LocalTranslation(&ModelServer::shared());
    return *translation;
}

QStringList LocalTranslation::installedModes() const {
    QMutexLocker lock(&m_modesMutex);
    if (m_modes) {
        return *m_modes;
    }
    QStringList modes;
    QProcess process;
    process.start(m_program, {QStringLiteral("-l")});
    if (process.waitForStarted(5000) && process.waitForFinished(10000) &&
        process.exitStatus() == QProcess::NormalExit) {
        static const QRegularExpression modeName(QStringLiteral("^[A-Za-z0-9_]+(-[A-Za-z0-9_]+)+$"));
        for (const QString& line :
             QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString mode = line.trimmed();
            if (modeName.match(mode).hasMatch()) {
                modes.append(mode);
            }
        }
    } else {
        process.kill();
        process.waitForFinished(1000);
    }
    m_modes = modes;
    return modes;
}

std::optional<QString> LocalTranslation::apertiumMode(const QString& source, const QString& target) const {
    const QStringList modes = installedModes();
    for (const QString& from : apertiumNames(source)) {
        for (const QString& to : apertiumNames(target)) {
            const QString mode = from + QLatin1Char('-') + to;
            if (modes.contains(mode)) {
                return mode;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> LocalTranslation::debianPackage(const QString& source, const QString& target) {
    const QString from = TranslationLanguagePlanner::normalizedLanguageCode(source).toLower();
    const QString to = TranslationLanguagePlanner::normalizedLanguageCode(target).toLower();
    for (const PackagedPair& pair : packagedPairs) {
        const QString first = QString::fromLatin1(pair.first);
        const QString second = QString::fromLatin1(pair.second);
        if ((from == first && to == second) || (from == second && to == first)) {
            return QString::fromLatin1(pair.package);
        }
    }
    return std::nullopt;
}

bool LocalTranslation::modelWrites(const QString& language) const {
    return m_server && m_server->availability() == FoundationModelAvailability::available &&
           m_server->configuration().supportsLanguage(language);
}

bool LocalTranslation::modelTranslates(const QString& source, const QString& target) const {
    return modelWrites(source) && modelWrites(target);
}

bool LocalTranslation::translatesInto(const QString& target) const {
    if (modelWrites(target)) {
        return true;
    }
    const QStringList names = apertiumNames(target);
    for (const QString& mode : installedModes()) {
        // "spa-eng_US": the target's variant follows "_".
        const QString into = mode.section(QLatin1Char('-'), 1, 1).section(QLatin1Char('_'), 0, 0);
        if (names.contains(into)) {
            return true;
        }
    }
    return false;
}

ArabicBridgeTranslationStatus LocalTranslation::status(const QString& source, const QString& target) const {
    if (apertiumMode(source, target) || modelTranslates(source, target)) {
        return ArabicBridgeTranslationStatus::installed;
    }
    if (debianPackage(source, target)) {
        return ArabicBridgeTranslationStatus::supported;
    }
    return ArabicBridgeTranslationStatus::unsupported;
}

std::function<void()> LocalTranslation::start(const QString& text, const QString& source,
                                              const QString& target,
                                              std::function<void(TranslationResult)> done) const {
    auto finished = std::make_shared<bool>(false);
    auto deliver = [finished, done = std::move(done)](TranslationResult result) {
        if (*finished) {
            return;
        }
        *finished = true;
        done(std::move(result));
    };

    if (const std::optional<QString> mode = apertiumMode(source, target)) {
        auto* process = new QProcess();
        QPointer<QProcess> guard(process);
        auto* timeout = new QTimer(process);
        timeout->setSingleShot(true);
        QObject::connect(timeout, &QTimer::timeout, process, [process] { process->kill(); });
        QObject::connect(process, &QProcess::finished, process,
                         [process, deliver](int exitCode, QProcess::ExitStatus exitStatus) {
                             process->deleteLater();
                             if (exitStatus != QProcess::NormalExit || exitCode != 0) {
                                 deliver(IntelligenceError::translation(translationFailed()));
                                 return;
                             }
                             deliver(QString::fromUtf8(process->readAllStandardOutput()));
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, deliver](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) {
                                 process->deleteLater();
                                 deliver(IntelligenceError::translation(translationFailed()));
                             }
                         });
        // -u: words Apertium does not know (placeholder tokens among them) come back unmarked.
        process->start(m_program, {QStringLiteral("-u"), *mode});
        process->write(text.toUtf8());
        process->closeWriteChannel();
        timeout->start(apertiumTimeoutMs);
        return [guard, finished] {
            *finished = true;
            if (guard) {
                guard->disconnect();
                guard->kill();
                guard->waitForFinished(1000);
                guard->deleteLater();
            }
        };
    }

    if (modelTranslates(source, target)) {
        CancellationToken token;
        ModelServer* server = m_server;
        const QString instructions = QStringLiteral("Translate the source text into ") +
                                     englishLanguageName(target) +
                                     QStringLiteral(". Keep its meaning, formatting, and line breaks.");
        (void)QtConcurrent::run([server, text, instructions, target, token, deliver] {
            TranslationResult result = FoundationModelService::streamTransform(
                *server, text, instructions, FoundationModelService::OutputLanguage::language(target), {},
                token);
            runOnMainThread([deliver, result = std::move(result), token]() mutable {
                if (!token.isCancelled()) {
                    deliver(std::move(result));
                }
            });
        });
        return [token, finished] {
            *finished = true;
            token.cancel();
        };
    }

    QString message;
    if (const std::optional<QString> package = debianPackage(source, target)) {
        message = L10n::string(
                      QStringLiteral("error.translation.package_missing"),
                      QStringLiteral("Install the Debian package %1 to translate between these languages."))
                      .arg(*package);
    } else {
        message = L10n::string(
            QStringLiteral("error.translation.unsupported"),
            QStringLiteral("Translation between these languages is not available on this computer."));
    }
    QTimer::singleShot(0, [deliver, message] { deliver(IntelligenceError::translation(message)); });
    return [finished] { *finished = true; };
}

} // namespace corvalo
