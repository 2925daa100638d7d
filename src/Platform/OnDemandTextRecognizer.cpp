#include "Platform/OnDemandTextRecognizer.h"

#include "Platform/FreedMemory.h"
#include "Platform/TesseractLanguages.h"
#include "Platform/TextRecognitionModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace corvalo {

namespace {

Q_LOGGING_CATEGORY(recognitionModuleLog, "org.corvalo.Corvalo.recognition", QtWarningMsg)

// The folder of the running executable, whatever the current folder.
QString executableFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// The loader's own words from QLibrary's message ("Cannot load library <path>: (<words>)"),
// without the path that is said beside them; the whole message when it has another form.
QString loaderReason(const QString& message, const QString& path) {
    const QString lead = path + QStringLiteral(": (");
    const qsizetype start = message.indexOf(lead);
    if (start < 0 || !message.endsWith(u')')) {
        return message;
    }
    QString reason = message.mid(start + lead.size(), message.size() - start - lead.size() - 1);
    const QString samePath = path + QStringLiteral(": ");
    return reason.startsWith(samePath) ? reason.mid(samePath.size()) : reason;
}

// The first of the paths that is there, else the last (the one a failure names).
QString firstPresent(const QStringList& paths) {
    const auto present = std::find_if(paths.cbegin(), paths.cend(),
                                      [](const QString& path) { return QFileInfo::exists(path); });
    return present != paths.cend() ? *present : paths.value(paths.size() - 1);
}

std::optional<QString>& modulePathForTesting() {
    static std::optional<QString> path;
    return path;
}

} // namespace

void OnDemandTextRecognizer::setDefaultModulePathForTesting(const std::optional<QString>& path) {
    modulePathForTesting() = path;
}

QStringList OnDemandTextRecognizer::defaultModulePaths() {
    if (modulePathForTesting()) {
        return {*modulePathForTesting()};
    }
    const QDir folder(executableFolder());
    const QString name = QLatin1String(textRecognitionModuleFileName);
    // Installed, the module is in the program's folder under lib/.
    return {folder.filePath(name),
            QDir::cleanPath(folder.filePath(QStringLiteral(CORVALO_MODULE_FOLDER_FROM_PROGRAM "/") + name))};
}

QString OnDemandTextRecognizer::defaultModulePath() {
    return firstPresent(defaultModulePaths());
}

QString OnDemandTextRecognizer::defaultDataPath() {
    return TesseractLanguages::defaultDataPath();
}

OnDemandTextRecognizer::OnDemandTextRecognizer(QStringList modulePaths, QString dataPath)
    : m_modulePaths(std::move(modulePaths)), m_dataPath(std::move(dataPath)) {}

OnDemandTextRecognizer::OnDemandTextRecognizer(const QString& modulePath, QString dataPath)
    : OnDemandTextRecognizer(QStringList{modulePath}, std::move(dataPath)) {}

OnDemandTextRecognizer::~OnDemandTextRecognizer() = default;

Expected<OCRResult, OCRError> OnDemandTextRecognizer::recognize(const QImage& image,
                                                                const TextRecognitionLanguages& languages) {
    const auto loaded = engine();
    if (!loaded) {
        return loaded.error();
    }
    return (*loaded)->recognize(image, languages);
}

QStringList OnDemandTextRecognizer::installedLanguageIdentifiers() const {
    return TesseractLanguages::installedIdentifiers(m_dataPath);
}

QList<std::pair<QString, QString>>
OnDemandTextRecognizer::missingLanguagePackages(const QStringList& identifiers) const {
    return TesseractLanguages::missingPackages(identifiers, m_dataPath);
}

void OnDemandTextRecognizer::releaseIdleEngines() {
    if (TextRecognizing* loaded = m_engine.load(std::memory_order_acquire)) {
        loaded->releaseIdleEngines();
    }
}

Expected<TextRecognizing*, OCRError> OnDemandTextRecognizer::engine() {
    if (TextRecognizing* loaded = m_engine.load(std::memory_order_acquire)) {
        return loaded;
    }
    const std::lock_guard lock(m_loading);
    if (m_loaded) {
        return m_loaded.get();
    }
    // Looked for anew at each attempt: a module put back beside the program after a
    // failure is used without a restart.
    const QString modulePath = firstPresent(m_modulePaths);
    const auto unavailable = [&modulePath](const QString& reason) {
        OCRError error{OCRError::Code::engineUnavailable, modulePath + QStringLiteral(": ") + reason};
        qCWarning(recognitionModuleLog, "the recognition module could not be loaded: %s",
                  qUtf8Printable(error.detail));
        return error;
    };
    // Only an absolute path: a bare name would have the loader search folders others control.
    if (!QFileInfo(modulePath).isAbsolute()) {
        return unavailable(QStringLiteral("the path is not absolute"));
    }
    // Told apart here: for a file that is not there the loader goes on to try other
    // names ("lib" in front) and reports the last of them.
    if (!QFileInfo::exists(modulePath)) {
        return unavailable(QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    // Every symbol bound now, so that a module that does not fit fails here and not
    // halfway through a recognition. It is never unloaded: the engine's worker threads
    // may outlive any recognition.
    QLibrary module(modulePath);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        return unavailable(loaderReason(module.errorString(), modulePath));
    }
    const auto create = reinterpret_cast<CreateTextRecognizer>(module.resolve(createTextRecognizerSymbol));
    if (create == nullptr) {
        return unavailable(
            QStringLiteral("it has no entry point %1").arg(QLatin1String(createTextRecognizerSymbol)));
    }
    m_loaded.reset(create(TextRecognitionModuleHost{m_dataPath, &FreedMemory::giveBackSoon}));
    m_engine.store(m_loaded.get(), std::memory_order_release);
    return m_loaded.get();
}

} // namespace corvalo
