#pragma once

#include "Intelligence/ArabicAIBridgePipeline.h"
#include "Intelligence/ArabicTranslationTaskDriver.h"
#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Intelligence/StreamedResult.h"
#include "Intelligence/TransformDefinition.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

class LocalTranslation;
class ModelServer;

// The state of one transform shown in the transform panel and the runs that fill it: the
// translate transform through local translation, every other transform on the on-device
// model (through the Arabic-English bridge where needed), cancellation, the guard that
// drops stale results, the error texts, and copying a result. A new model is made for
// every transform shown. Main thread only; the model's runs work on work threads.
class TransformPanelModel : public QObject {
    Q_OBJECT

public:
    struct Services {
        ModelServer& server;
        const LocalTranslation& translation;
        QStringList preferredTranslationLanguages;
        // Writes the text to the clipboard and records it in the history with the
        // transform's name; false when the clipboard write failed.
        std::function<bool(const QString& text, const QString& transformName)> copy;
    };

    // The languages the pickers offer: code and English name.
    struct Language {
        QString code;
        QString fallback;
    };
    static const QList<Language> languages;

    TransformPanelModel(QString sourceText, TransformDefinition definition, Services services,
                        QObject* parent = nullptr);
    ~TransformPanelModel() override;

    const QString& sourceText() const { return m_sourceText; }
    const TransformDefinition& definition() const { return m_definition; }
    const QString& result() const { return m_result.text(); }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isGenerating() const { return m_isGenerating; }
    const std::optional<ArabicAIBridgeProgress>& foundationProgress() const { return m_foundationProgress; }
    const QString& sourceLanguage() const { return m_sourceLanguage; }
    const QString& targetLanguage() const { return m_targetLanguage; }
    const std::optional<QString>& detectedSourceLanguage() const { return m_detectedSourceLanguage; }
    bool hasActiveOperation() const { return !m_activeOperationID.isNull(); }
    // Whether the finished run's result was copied on its own (the definition asks for it
    // and the clipboard took it).
    bool wasCopiedAutomatically() const { return m_copiedAutomatically; }

    // The footer's text while a run is in progress: the bridge stage, else "<name>…".
    QString progressText() const;
    bool canCopy() const { return !m_result.text().isEmpty() && !m_isGenerating; }
    bool canRetry() const {
        return m_definition.engine == TransformDefinition::Engine::translation && !m_isGenerating &&
               m_errorMessage.has_value();
    }

    // The panel came on screen: the first run.
    void start();
    // Stops any run; with close, the panel is asked to close (closeRequested).
    void cancelGeneration(bool close);
    void restartTranslation();
    void startFoundationTransform();
    // The result pane was edited: the whole result, or `removed` units at `at` replaced by
    // `added`. An edit while the answer streams stays; the answer goes on at the end.
    void setResult(const QString& result);
    void editResult(qsizetype at, qsizetype removed, const QString& added);
    // The pickers. A change starts a new run; the same value starts nothing.
    void setSourceLanguage(const QString& code);
    void setTargetLanguage(const QString& code);
    // The output language of the definition's policy (stored in the user defaults).
    QString outputLanguageSelection() const;
    void setOutputLanguageSelection(const QString& code);

    // Writes the text and records it; true when the clipboard took it.
    bool copyResult(const QString& text);
    // The Copy button: copies the result; on success the panel is done (copyCompleted),
    // on failure it stays open with its text and says so.
    void copyButtonPressed();

    // The message for a failed model run.
    static QString localizedFoundationError(const IntelligenceError& error);

Q_SIGNALS:
    void changed();
    void resultReplaced(); // the result changed by a run, not by the user's edit
    void closeRequested();
    void copyCompleted();
    void automaticallyCopied(bool written);

private:
    void setGenerating(bool generating);
    void finishTranslation(const QUuid& operation, TranslationResult outcome);
    void copyAutomatically();

    QString m_sourceText;
    TransformDefinition m_definition;
    Services m_services;
    StreamedResult m_result;
    std::optional<QString> m_errorMessage;
    bool m_isGenerating = false;
    bool m_copiedAutomatically = false;
    std::optional<CancellationToken> m_generationTask;
    QUuid m_activeOperationID;
    QString m_sourceLanguage;
    QString m_targetLanguage = QStringLiteral("ja");
    std::optional<QString> m_detectedSourceLanguage;
    std::function<void()> m_cancelTranslation;
    std::optional<ArabicAIBridgeProgress> m_foundationProgress;
    ArabicTranslationTaskDriver m_arabicTranslationDriver;
};

} // namespace corvalo
