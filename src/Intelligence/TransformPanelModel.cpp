#include "Intelligence/TransformPanelModel.h"

#include "Intelligence/LocalTranslation.h"
#include "Intelligence/MainThread.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/TranslationLanguagePlanner.h"
#include "Persistence/UserDefaults.h"
#include "UI/L10n.h"

#include <QPointer>
#include <QThreadPool>

namespace corvalo {

namespace {

std::optional<QString> outputKey(TransformDefinition::OutputLanguagePolicy policy) {
    switch (policy) {
    case TransformDefinition::OutputLanguagePolicy::preserveSource:
        return std::nullopt;
    case TransformDefinition::OutputLanguagePolicy::summarySelection:
        return UserDefaults::summaryOutputLanguageKey;
    case TransformDefinition::OutputLanguagePolicy::businessEmailSelection:
        return UserDefaults::businessEmailOutputLanguageKey;
    }
    return std::nullopt;
}

} // namespace

const QList<TransformPanelModel::Language> TransformPanelModel::languages{
    {QStringLiteral("ja"), QStringLiteral("Japanese")},
    {QStringLiteral("en"), QStringLiteral("English")},
    {QStringLiteral("zh-Hans"), QStringLiteral("Chinese (Simplified)")},
    {QStringLiteral("zh-Hant"), QStringLiteral("Chinese (Traditional)")},
    {QStringLiteral("ko"), QStringLiteral("Korean")},
    {QStringLiteral("es"), QStringLiteral("Spanish")},
    {QStringLiteral("fr"), QStringLiteral("French")},
    {QStringLiteral("de"), QStringLiteral("German")},
    {QStringLiteral("it"), QStringLiteral("Italian")},
    {QStringLiteral("pt"), QStringLiteral("Portuguese")},
    {QStringLiteral("ar"), QStringLiteral("Arabic")},
    {QStringLiteral("hi"), QStringLiteral("Hindi")},
    {QStringLiteral("id"), QStringLiteral("Indonesian")},
    {QStringLiteral("th"), QStringLiteral("Thai")},
    {QStringLiteral("vi"), QStringLiteral("Vietnamese")},
};

TransformPanelModel::TransformPanelModel(QString sourceText, TransformDefinition definition,
                                         Services services, QObject* parent)
    : QObject(parent), m_sourceText(std::move(sourceText)), m_definition(std::move(definition)),
      m_services(std::move(services)), m_arabicTranslationDriver(m_services.translation) {}

TransformPanelModel::~TransformPanelModel() {
    cancelGeneration(false);
}

QString TransformPanelModel::progressText() const {
    if (m_foundationProgress) {
        switch (*m_foundationProgress) {
        case ArabicAIBridgeProgress::preparingTranslation:
            return L10n::string(QStringLiteral("transform.arabic_bridge.preparing"),
                                QStringLiteral("Preparing on-device translation…"));
        case ArabicAIBridgeProgress::translatingToEnglish:
            return L10n::string(QStringLiteral("transform.arabic_bridge.to_english"),
                                QStringLiteral("Translating Arabic to English…"));
        case ArabicAIBridgeProgress::processingInEnglish:
            return L10n::string(QStringLiteral("transform.arabic_bridge.processing"),
                                QStringLiteral("Processing in English with the on-device model…"));
        case ArabicAIBridgeProgress::translatingToArabic:
            return L10n::string(QStringLiteral("transform.arabic_bridge.to_arabic"),
                                QStringLiteral("Translating the result to Arabic…"));
        }
    }
    QString text = L10n::string(QStringLiteral("transform.generating"), QStringLiteral("%@…"));
    return text.replace(QStringLiteral("%@"), m_definition.name);
}

void TransformPanelModel::setGenerating(bool generating) {
    m_isGenerating = generating;
}

void TransformPanelModel::start() {
    if (m_definition.engine == TransformDefinition::Engine::foundationModel) {
        startFoundationTransform();
        return;
    }
    m_detectedSourceLanguage = TranslationLanguagePlanner::detectedLanguageCode(m_sourceText);
    m_targetLanguage = TranslationLanguagePlanner::preferredTarget(m_detectedSourceLanguage,
                                                                   m_services.preferredTranslationLanguages);
    restartTranslation();
}

void TransformPanelModel::cancelGeneration(bool close) {
    if (m_generationTask) {
        m_generationTask->cancel();
        m_generationTask.reset();
    }
    m_arabicTranslationDriver.cancelAll();
    m_activeOperationID = QUuid();
    if (m_cancelTranslation) {
        auto cancel = std::move(m_cancelTranslation);
        m_cancelTranslation = nullptr;
        cancel();
    }
    m_isGenerating = false;
    m_foundationProgress.reset();
    Q_EMIT changed();
    if (close) {
        Q_EMIT closeRequested();
    }
}

void TransformPanelModel::restartTranslation() {
    if (m_definition.engine != TransformDefinition::Engine::translation || m_targetLanguage.isEmpty()) {
        return;
    }
    // A translation still running for the previous languages is dropped.
    if (m_cancelTranslation) {
        auto cancel = std::move(m_cancelTranslation);
        m_cancelTranslation = nullptr;
        cancel();
    }
    m_activeOperationID = QUuid();
    m_result.reset();
    m_errorMessage.reset();
    m_copiedAutomatically = false;
    Q_EMIT resultReplaced();
    const TranslationLanguagePlan plan =
        TranslationLanguagePlanner::plan(m_sourceLanguage, m_detectedSourceLanguage, m_targetLanguage);
    if (plan.kind == TranslationLanguagePlan::Kind::sourceRequired) {
        m_isGenerating = false;
        m_errorMessage =
            L10n::string(QStringLiteral("translation.source_required"),
                         QStringLiteral("Couldn't identify the source language. Choose one and retry."));
        Q_EMIT changed();
        return;
    }
    if (plan.kind == TranslationLanguagePlan::Kind::sameLanguage) {
        m_isGenerating = false;
        m_errorMessage = L10n::string(QStringLiteral("translation.same_language"),
                                      QStringLiteral("Choose different source and target languages."));
        Q_EMIT changed();
        return;
    }
    m_isGenerating = true;
    const QUuid operation = QUuid::createUuid();
    m_activeOperationID = operation;
    Q_EMIT changed();
    QPointer<TransformPanelModel> self(this);
    m_cancelTranslation = m_services.translation.start(
        m_sourceText, plan.source, plan.target, [self, operation](TranslationResult outcome) {
            if (self) {
                self->finishTranslation(operation, std::move(outcome));
            }
        });
}

void TransformPanelModel::finishTranslation(const QUuid& operation, TranslationResult outcome) {
    if (m_activeOperationID != operation) {
        return;
    }
    m_cancelTranslation = nullptr;
    m_isGenerating = false;
    if (outcome.ok()) {
        m_result.reset(*outcome);
        Q_EMIT resultReplaced();
        Q_EMIT changed();
        copyAutomatically();
        return;
    }
    if (!outcome.error().isCancellation()) {
        m_errorMessage = outcome.error().localizedDescription();
    }
    Q_EMIT changed();
}

void TransformPanelModel::startFoundationTransform() {
    cancelGeneration(false);
    m_result.reset();
    m_errorMessage.reset();
    m_copiedAutomatically = false;
    m_isGenerating = true;
    m_foundationProgress.reset();
    const QUuid operation = QUuid::createUuid();
    m_activeOperationID = operation;
    Q_EMIT resultReplaced();
    Q_EMIT changed();

    std::optional<QString> requested;
    switch (m_definition.outputLanguagePolicy) {
    case TransformDefinition::OutputLanguagePolicy::preserveSource:
        break;
    case TransformDefinition::OutputLanguagePolicy::summarySelection:
        requested = L10n::summaryOutputLanguageIdentifier();
        break;
    case TransformDefinition::OutputLanguagePolicy::businessEmailSelection:
        requested = L10n::businessEmailOutputLanguageIdentifier();
        break;
    }

    CancellationToken token;
    m_generationTask = token;
    QPointer<TransformPanelModel> self(this);
    const ArabicAIBridgeTranslationClient translationClient = m_arabicTranslationDriver.client();
    const ArabicAIBridgeModelClient modelClient =
        ArabicAIBridgeModelClient::forServer(m_services.server, requested);
    const QString source = m_sourceText;
    const QString instructions = m_definition.instructions;
    auto current = [self, operation] { return self && self->m_activeOperationID == operation; };
    QThreadPool::globalInstance()->start([=] {
        Expected<QString, IntelligenceError> outcome = ArabicAIBridgePipeline::transform(
            source, instructions, requested, translationClient, modelClient,
            [self, current](ArabicAIBridgeProgress progress) {
                if (current()) {
                    self->m_foundationProgress = progress;
                    Q_EMIT self->changed();
                }
            },
            [self, current](const QString& text) {
                if (current()) {
                    self->m_result.receive(text);
                    Q_EMIT self->resultReplaced();
                    Q_EMIT self->changed();
                }
            },
            token);
        runOnMainThread([self, current, token, outcome = std::move(outcome)] {
            if (!current()) {
                return;
            }
            if (outcome.ok()) {
                if (token.isCancelled()) {
                    return;
                }
                self->m_result.receive(*outcome);
                self->m_isGenerating = false;
                self->m_foundationProgress.reset();
                self->m_generationTask.reset();
                Q_EMIT self->resultReplaced();
                Q_EMIT self->changed();
                self->copyAutomatically();
                return;
            }
            self->m_isGenerating = false;
            self->m_foundationProgress.reset();
            self->m_generationTask.reset();
            if (!outcome.error().isCancellation()) {
                self->m_errorMessage = localizedFoundationError(outcome.error());
            }
            if (outcome.error().answerTooLong) {
                // Nothing of an answer past its limit is kept, and its memory goes back.
                self->m_result.reset();
                Q_EMIT self->resultReplaced();
            }
            Q_EMIT self->changed();
        });
    });
}

void TransformPanelModel::copyAutomatically() {
    if (!m_definition.autoCopiesResult || m_result.text().isEmpty()) {
        return;
    }
    m_copiedAutomatically = copyResult(m_result.text());
    Q_EMIT automaticallyCopied(m_copiedAutomatically);
    Q_EMIT changed();
}

QString TransformPanelModel::localizedFoundationError(const IntelligenceError& error) {
    if (error.kind == IntelligenceError::Kind::translationBusy) {
        return L10n::string(QStringLiteral("transform.arabic_bridge.error.translation_busy"),
                            QStringLiteral("Another on-device translation is already in progress."));
    }
    if (error.kind != IntelligenceError::Kind::bridge) {
        return error.localizedDescription();
    }
    switch (error.bridge.kind) {
    case ArabicAIBridgeError::Kind::protectedContentChanged:
        return L10n::string(
            QStringLiteral("transform.arabic_bridge.error.protected_content_changed"),
            QStringLiteral("Protected content changed during processing. No result was copied."));
    case ArabicAIBridgeError::Kind::unsupportedProtectedInstructionContent:
        return L10n::string(
            QStringLiteral("transform.arabic_bridge.error.unsupported_instruction_content"),
            QStringLiteral(
                "An Arabic URL or code fragment cannot be used safely in this instruction. Reword the "
                "instruction."));
    case ArabicAIBridgeError::Kind::protectedInstructionContentLeaked:
        return L10n::string(
            QStringLiteral("transform.arabic_bridge.error.instruction_content_leaked"),
            QStringLiteral("Protected instruction content appeared in the result. No result was copied."));
    case ArabicAIBridgeError::Kind::arabicRemainedAfterEnglishTranslation:
        return L10n::string(
            QStringLiteral("transform.arabic_bridge.error.translation_incomplete"),
            QStringLiteral(
                "The text could not be translated completely into English. No result was copied."));
    case ArabicAIBridgeError::Kind::modelReturnedNonEnglishOutput:
        return L10n::string(
            QStringLiteral("transform.arabic_bridge.error.unexpected_language"),
            QStringLiteral("The on-device model returned an unexpected language. No result was copied."));
    case ArabicAIBridgeError::Kind::unsupportedTranslationPair:
        return L10n::string(
            QStringLiteral("transform.arabic_bridge.error.translation_unavailable"),
            QStringLiteral("On-device Arabic and English translation is not available on this "
                           "computer."));
    }
    return error.localizedDescription();
}

void TransformPanelModel::setResult(const QString& result) {
    if (result == m_result.text()) {
        return;
    }
    editResult(0, m_result.text().size(), result);
}

void TransformPanelModel::editResult(qsizetype at, qsizetype removed, const QString& added) {
    const bool wasEmpty = m_result.text().isEmpty();
    m_result.edit(at, removed, added);
    // The footer follows whether there is a result, not each key.
    if (wasEmpty != m_result.text().isEmpty()) {
        Q_EMIT changed();
    }
}

void TransformPanelModel::setSourceLanguage(const QString& code) {
    if (code == m_sourceLanguage) {
        return;
    }
    m_sourceLanguage = code;
    restartTranslation();
}

void TransformPanelModel::setTargetLanguage(const QString& code) {
    if (code == m_targetLanguage) {
        return;
    }
    m_targetLanguage = code;
    restartTranslation();
}

QString TransformPanelModel::outputLanguageSelection() const {
    const std::optional<QString> key = outputKey(m_definition.outputLanguagePolicy);
    return key ? UserDefaults::value(*key).toString() : QString();
}

void TransformPanelModel::setOutputLanguageSelection(const QString& code) {
    const std::optional<QString> key = outputKey(m_definition.outputLanguagePolicy);
    if (!key || code == outputLanguageSelection()) {
        return;
    }
    UserDefaults::setValue(*key, code);
    startFoundationTransform();
}

bool TransformPanelModel::copyResult(const QString& text) {
    return m_services.copy && m_services.copy(text, m_definition.name);
}

void TransformPanelModel::copyButtonPressed() {
    if (!canCopy()) {
        return;
    }
    if (!copyResult(m_result.text())) {
        // The hand-edited result is kept; the panel stays open and says why.
        m_errorMessage = L10n::string(QStringLiteral("transform.copy_failed"),
                                      QStringLiteral("The result could not be copied. Try again."));
        Q_EMIT changed();
        return;
    }
    Q_EMIT copyCompleted();
}

} // namespace corvalo
