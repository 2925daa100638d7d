#include "Platform/TessdataLanguages.h"

#include "Models/LanguageOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace corvalo {

std::optional<QString> TessdataLanguages::folder() {
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        candidates << QDir(prefix).filePath(QStringLiteral("tessdata")) << prefix;
    }
    candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
               << QStringLiteral("/usr/share/tessdata");
    for (const QString& candidate : candidates) {
        if (!installedNames(candidate).isEmpty()) {
            return candidate;
        }
    }
    return std::nullopt;
}

QStringList TessdataLanguages::installedNames(const QString& folder) {
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.traineddata")},
                                                           QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        names.append(file.completeBaseName());
    }
    return names;
}

QString TessdataLanguages::tesseractName(const QString& code) {
    static const QHash<QString, QString> names{
        {QStringLiteral("ja-JP"), QStringLiteral("jpn")},
        {QStringLiteral("en-US"), QStringLiteral("eng")},
        {QStringLiteral("zh-Hans"), QStringLiteral("chi_sim")},
        {QStringLiteral("zh-Hant"), QStringLiteral("chi_tra")},
        {QStringLiteral("ko-KR"), QStringLiteral("kor")},
        {QStringLiteral("es-ES"), QStringLiteral("spa")},
        {QStringLiteral("fr-FR"), QStringLiteral("fra")},
        {QStringLiteral("de-DE"), QStringLiteral("deu")},
        {QStringLiteral("pt-BR"), QStringLiteral("por")},
        {QStringLiteral("ar-SA"), QStringLiteral("ara")},
    };
    return names.value(code);
}

QStringList TessdataLanguages::installedRecognitionLanguages(const std::optional<QString>& folder) {
    if (!folder) {
        return {};
    }
    const QStringList installed = installedNames(*folder);
    QStringList codes;
    for (const LanguageOption& option : LanguageOptions::recognitionLanguages()) {
        if (installed.contains(tesseractName(option.code))) {
            codes.append(option.code);
        }
    }
    return codes;
}

} // namespace corvalo
