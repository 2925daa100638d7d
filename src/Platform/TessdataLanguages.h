#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// The recognition languages whose Tesseract data is installed, read from the tessdata
// folder without starting the engine.
class TessdataLanguages {
public:
    TessdataLanguages() = delete;

    // $TESSDATA_PREFIX (the folder itself or its "tessdata" sub-folder), else the first
    // of Debian's tessdata folders that exists; none when there is no such folder.
    static std::optional<QString> folder();
    // The Tesseract names of the installed languages ("eng", "chi_sim"), sorted.
    static QStringList installedNames(const QString& folder);
    // The Tesseract name of a recognition language code ("ja-JP" → "jpn"); empty for a
    // code the program does not recognise with.
    static QString tesseractName(const QString& code);
    // The recognition codes ("en-US") whose data is installed in the folder.
    static QStringList
    installedRecognitionLanguages(const std::optional<QString>& folder = TessdataLanguages::folder());
};

} // namespace corvalo
