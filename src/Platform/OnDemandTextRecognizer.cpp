#include "Platform/OnDemandTextRecognizer.h"

#include "Platform/FreedMemory.h"
#include "Platform/TesseractLanguages.h"
#include "Platform/TextRecognitionModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

namespace corvalo {

namespace {

Q_LOGGING_CATEGORY(recognitionModuleLog, "org.corvalo.Corvalo.recognition", QtWarningMsg)

// The folder of the running executable, whatever the current folder.
QString executableFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace

QString OnDemandTextRecognizer::defaultModulePath() {
    const QDir folder(executableFolder());
    const QString beside = folder.filePath(QLatin1String(textRecognitionModuleFileName));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // Installed, the module is in the program's folder under lib/.
    return QDir::cleanPath(folder.filePath(QStringLiteral(CORVALO_MODULE_FOLDER_FROM_PROGRAM "/") +
                                           QLatin1String(textRecognitionModuleFileName)));
}

QString OnDemandTextRecognizer::defaultDataPath() {
    return TesseractLanguages::defaultDataPath();
}

OnDemandTextRecognizer::OnDemandTextRecognizer(QString modulePath, QString dataPath)
    : m_modulePath(std::move(modulePath)), m_dataPath(std::move(dataPath)) {}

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
    const OCRError failed{OCRError::Code::engineFailed,
                          QStringLiteral("the recognition engine could not be loaded")};
    // Only an absolute path: a bare name would have the loader search folders others control.
    if (!QFileInfo(m_modulePath).isAbsolute()) {
        qCWarning(recognitionModuleLog, "the recognition module's path is not absolute: %s",
                  qUtf8Printable(m_modulePath));
        return failed;
    }
    // Every symbol bound now, so that a module that does not fit fails here and not
    // halfway through a recognition. It is never unloaded: the engine's worker threads
    // may outlive any recognition.
    QLibrary module(m_modulePath);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        qCWarning(recognitionModuleLog, "the recognition module could not be loaded: %s",
                  qUtf8Printable(module.errorString()));
        return failed;
    }
    const auto create = reinterpret_cast<CreateTextRecognizer>(module.resolve(createTextRecognizerSymbol));
    if (create == nullptr) {
        qCWarning(recognitionModuleLog, "the recognition module %s has no entry point %s",
                  qUtf8Printable(m_modulePath), createTextRecognizerSymbol);
        return failed;
    }
    m_loaded.reset(create(TextRecognitionModuleHost{m_dataPath, &FreedMemory::giveBackSoon}));
    m_engine.store(m_loaded.get(), std::memory_order_release);
    return m_loaded.get();
}

} // namespace corvalo
