#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvalo {

// The one table between the language identifiers of the settings and the names of
// Tesseract's language data. A data name handed to the engine always comes from this
// table, never from the identifier itself: settings.json is user-editable, and the
// engine builds file paths from the names it is given.
class TesseractLanguages {
public:
    struct Language {
        QString identifier; // "ja-JP"
        QString dataName;   // "jpn"
    };

    TesseractLanguages() = delete;

    // Every language the program can ask the engine for, in list order.
    static const QList<Language>& table();

    // The table's language for an identifier: the same identifier in any letter case
    // and with "_" or "-", else the same language ("en", "en-GB" → English; "zh-CN" and
    // "zh-Hans-…" → Simplified Chinese, "zh-TW", "zh-HK" and "zh-Hant-…" → Traditional).
    // Absent for anything that is not a plain language tag or not in the table.
    static std::optional<Language> language(const QString& identifier);

    // The installed data names of the identifiers, in their order, each once.
    static QStringList dataNames(const QStringList& identifiers, const QSet<QString>& installed);

    // The installed language for a script named by Tesseract's script detection ("Latin",
    // "Han", "Japanese", "Hangul", "Cyrillic", ...); English, else the first installed
    // language of the table, when the script has none. Absent when no table language is
    // installed.
    static std::optional<QString> dataNameForScript(const QString& script, const QSet<QString>& installed);

    // The writing system a data name reads ("eng", "deu" → "Latin"; "jpn" → "Japanese";
    // "chi_sim" → "Chinese"); empty for a name outside the table.
    static QString writingSystem(const QString& dataName);

    // The engine language sets for the installed preferred languages, each set the
    // languages of one writing system in preference order. The Latin set comes first (it
    // reads most screens and tells the other scripts apart by their poor reading); the
    // others keep preference order and read only what the first read poorly, so they need
    // no Latin languages of their own.
    struct ScriptSet {
        QString writingSystem;
        QString languages; // "deu+eng"
    };
    static QList<ScriptSet> scriptSets(const QStringList& installedPreferredDataNames);

    // The Debian package that installs a language's data ("chi_sim" → "tesseract-ocr-chi-sim").
    static QString packageName(const QString& dataName);
    // The package for a language identifier of the table; empty for any other.
    static QString packageForIdentifier(const QString& identifier);

    // The data names present in a tessdata folder ("eng.traineddata" → "eng").
    static QSet<QString> installedDataNames(const QString& tessdataPath);

    // The tessdata folder: TESSDATA_PREFIX when set, else Debian's folder.
    static QString defaultDataPath();
    // The table's identifiers whose data is in a tessdata folder, in list order. Reads
    // the folder only: the engine need not be loaded to answer.
    static QStringList installedIdentifiers(const QString& tessdataPath);
    // The identifiers of the list whose data is not in a tessdata folder, each with the
    // package that installs it, in list order; each language once.
    static QList<std::pair<QString, QString>> missingPackages(const QStringList& identifiers,
                                                              const QString& tessdataPath);
};

} // namespace corvalo
