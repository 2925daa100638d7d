#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Models/Expected.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvalo {

class ModelServer;

// Whether translation between two languages can run on this computer: installed (it
// runs now), supported (Debian packages it, but the package is not installed) or
// unsupported.
enum class ArabicBridgeTranslationStatus { installed, supported, unsupported };

using TranslationResult = Expected<QString, IntelligenceError>;

// Translation on this computer: Apertium for the language pairs it has installed (run
// as a process with an argument list, never through a shell), the local model server
// for other pairs when it is available and writes both languages. Nothing is downloaded.
class LocalTranslation {
public:
    // server may be null: then only Apertium translates.
    explicit LocalTranslation(ModelServer* server);

    // The translation engine of the program: Apertium and the shared model server.
    static LocalTranslation& shared();

    // Any thread.
    ArabicBridgeTranslationStatus status(const QString& source, const QString& target) const;
    // Whether text can be translated into the language here from some other language: an
    // installed Apertium pair into it, or the model server when it is available and
    // writes the language. Any thread.
    bool translatesInto(const QString& target) const;

    // Starts a translation on the main thread. done runs once on the main thread, unless
    // the returned cancel function runs first.
    std::function<void()> start(const QString& text, const QString& source, const QString& target,
                                std::function<void(TranslationResult)> done) const;

    // The Apertium mode for a pair, as `apertium -l` lists it, if installed.
    std::optional<QString> apertiumMode(const QString& source, const QString& target) const;
    // The Debian package that brings the pair, when one exists.
    static std::optional<QString> debianPackage(const QString& source, const QString& target);
    // The modes `apertium -l` lists (read once, then kept).
    QStringList installedModes() const;

    void setApertiumProgram(const QString& program) { m_program = program; }

private:
    // Whether the model server is available and writes the language.
    bool modelWrites(const QString& language) const;
    bool modelTranslates(const QString& source, const QString& target) const;

    ModelServer* m_server;
    QString m_program = QStringLiteral("apertium");
    mutable QMutex m_modesMutex;
    mutable std::optional<QStringList> m_modes;
};

} // namespace corvalo
