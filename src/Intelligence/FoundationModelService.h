#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Intelligence/ModelAvailability.h"
#include "Models/Expected.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace corvalo {

class ModelServer;

// Runs one text transform on the on-device model and streams the answer: fixed session
// instructions with an output-language sentence, the instruction and the source under
// fixed headings, every snapshot cleaned of echoed boundary markers.
class FoundationModelService {
public:
    FoundationModelService() = delete;

    struct OutputLanguage {
        enum class Kind { code, preserveSource, english };
        Kind kind = Kind::preserveSource;
        QString code; // BCP-47, for Kind::code

        static OutputLanguage language(const QString& code) { return {Kind::code, code}; }
        static OutputLanguage preserveSource() { return {Kind::preserveSource, {}}; }
        static OutputLanguage english() { return {Kind::english, {}}; }
    };

    // The cached availability of the program's model server.
    static FoundationModelAvailability availability();

    static QString languageRequirement(const OutputLanguage& language);
    static QString sessionInstructions(const OutputLanguage& language);
    static QString prompt(const QString& instructions, const QString& sourceText);
    static bool isBoundaryMarker(QStringView line);
    // The text without its boundary-marker lines, trimmed; every other line keeps its line
    // break as written.
    static QString sanitizedModelOutput(const QString& text);

    // Streams the transform on the server, handing the cleaned answer so far to onUpdate on
    // the main thread (and waiting for it) as it grows, at most every 50 ms; returns the
    // final cleaned text. Blocks the calling thread: run it on a work thread.
    static Expected<QString, IntelligenceError>
    streamTransform(ModelServer& server, const QString& sourceText, const QString& instructions,
                    const OutputLanguage& outputLanguage, const std::function<void(const QString&)>& onUpdate,
                    const CancellationToken& token);
};

// Cleans a growing answer as sanitizedModelOutput does, reading each line only once it
// is complete: the cost of a snapshot does not grow with the lines before it. The lines it
// keeps keep their line breaks as the model wrote them (CR LF, a lone CR, a line feed).
class StreamedAnswerCleaner {
public:
    // The cleaned text of the answer so far, of which the text given last time is a prefix.
    QString cleaned(const QString& answer);

private:
    // Whether the cleaned text is still the answer itself (trimmed): no line dropped.
    bool m_unchanged = true;
    QString m_keptLines; // otherwise: the complete lines kept so far, each with its line break
    qsizetype m_lineStart = 0;
};

// The English name of a language code, through ICU; the code itself when ICU has no
// name for it.
QString englishLanguageName(const QString& code);

} // namespace corvalo
