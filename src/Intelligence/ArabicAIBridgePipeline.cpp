#include "Intelligence/ArabicAIBridgePipeline.h"

#include "Intelligence/FoundationModelService.h"
#include "Intelligence/MainThread.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/ProtectedTextCodec.h"

namespace corvalo {

namespace {

using Result = Expected<QString, IntelligenceError>;
using Scope = ProtectedTextCodec::Scope;

const QString arabic = QStringLiteral("ar");
const QString english = QStringLiteral("en");

IntelligenceError bridgeError(ArabicAIBridgeError::Kind kind) {
    return IntelligenceError::bridgeError(ArabicAIBridgeError::of(kind));
}

// A text translated across one crossing with its Markdown markers and pipes guarded,
// checked and put back. The tokens of the outer protection pass through.
Result translateGuarded(const ArabicAIBridgeTranslationClient& client, const QString& text,
                        const QString& source, const QString& target, const CancellationToken& token) {
    const ProtectedText markers = ProtectedTextCodec::protect(text, Scope::documentMarkers);
    Result translated = client.translate(markers.text, source, target, token);
    if (!translated) {
        return translated;
    }
    if (token.isCancelled()) {
        return IntelligenceError::cancellation();
    }
    if (auto valid = markers.validateTokens(*translated); !valid) {
        return IntelligenceError::bridgeError(valid.error());
    }
    return markers.restoreTokens(*translated);
}

} // namespace

ArabicAIBridgeModelClient
ArabicAIBridgeModelClient::forServer(ModelServer& server, const std::optional<QString>& requestedLanguage) {
    ArabicAIBridgeModelClient client;
    client.supportsArabicNatively = [&server] { return server.supportsArabicNatively(); };
    client.transform = [&server, requestedLanguage](const QString& source, const QString& instructions,
                                                    bool englishOnly,
                                                    const std::function<void(const QString&)>& onPartial,
                                                    const CancellationToken& token) {
        using OutputLanguage = FoundationModelService::OutputLanguage;
        const OutputLanguage language = englishOnly         ? OutputLanguage::english()
                                        : requestedLanguage ? OutputLanguage::language(*requestedLanguage)
                                                            : OutputLanguage::preserveSource();
        return FoundationModelService::streamTransform(server, source, instructions, language, onPartial,
                                                       token);
    };
    return client;
}

Result ArabicAIBridgePipeline::transform(const QString& sourceText, const QString& instructions,
                                         const std::optional<QString>& requestedOutputLanguage,
                                         const ArabicAIBridgeTranslationClient& translationClient,
                                         const ArabicAIBridgeModelClient& modelClient,
                                         const std::function<void(ArabicAIBridgeProgress)>& onProgress,
                                         const std::function<void(const QString&)>& onUpdate,
                                         const CancellationToken& token) {
    const bool sourceArabic = ArabicLanguageDetector::containsArabic(sourceText);
    const bool instructionArabic = ArabicLanguageDetector::containsArabic(instructions);
    const bool arabicRequested = requestedOutputLanguage && *requestedOutputLanguage == arabic;

    // Direct path: the model streams its answer to the caller.
    if (!((sourceArabic || instructionArabic || arabicRequested) && !modelClient.supportsArabicNatively())) {
        return modelClient.transform(sourceText, instructions, false, onUpdate, token);
    }

    auto report = [&](ArabicAIBridgeProgress progress) {
        if (onProgress) {
            runOnMainThreadAndWait([&] { onProgress(progress); });
        }
    };
    auto cancelled = [&] { return token.isCancelled(); };

    if (cancelled()) {
        return IntelligenceError::cancellation();
    }
    report(ArabicAIBridgeProgress::preparingTranslation);

    if (sourceArabic || instructionArabic) {
        const ArabicBridgeTranslationStatus status = translationClient.status(arabic, english);
        if (cancelled()) {
            return IntelligenceError::cancellation();
        }
        if (status == ArabicBridgeTranslationStatus::unsupported) {
            return IntelligenceError::bridgeError(
                ArabicAIBridgeError::unsupportedTranslationPair(arabic, english));
        }
    }
    const bool toArabic = arabicRequested || (!requestedOutputLanguage && sourceArabic);
    if (toArabic) {
        const ArabicBridgeTranslationStatus status = translationClient.status(english, arabic);
        if (cancelled()) {
            return IntelligenceError::cancellation();
        }
        if (status == ArabicBridgeTranslationStatus::unsupported) {
            return IntelligenceError::bridgeError(
                ArabicAIBridgeError::unsupportedTranslationPair(english, arabic));
        }
    }
    if (sourceArabic || instructionArabic) {
        report(ArabicAIBridgeProgress::translatingToEnglish);
    }

    // The source in English, its protected spans still as tokens.
    const ProtectedText protectedSource = ProtectedTextCodec::protect(sourceText, Scope::source);
    QString englishSource = protectedSource.text;
    if (sourceArabic) {
        if (cancelled()) {
            return IntelligenceError::cancellation();
        }
        Result translated = translateGuarded(translationClient, protectedSource.text, arabic, english, token);
        if (!translated) {
            return translated;
        }
        englishSource = *translated;
    }
    if (auto valid = protectedSource.validateTokens(englishSource); !valid) {
        return IntelligenceError::bridgeError(valid.error());
    }

    // The instruction in English, its spans back in a form the model may see.
    QString englishInstructions = instructions;
    if (instructionArabic) {
        const ProtectedText protectedInstruction =
            ProtectedTextCodec::protect(instructions, Scope::instruction);
        if (cancelled()) {
            return IntelligenceError::cancellation();
        }
        Result translated =
            translateGuarded(translationClient, protectedInstruction.text, arabic, english, token);
        if (!translated) {
            return translated;
        }
        auto restored = protectedInstruction.restoreInstructionTokens(*translated);
        if (!restored) {
            return IntelligenceError::bridgeError(restored.error());
        }
        englishInstructions = *restored;
    }

    if (cancelled()) {
        return IntelligenceError::cancellation();
    }
    if (ArabicLanguageDetector::containsArabic(englishSource) ||
        ArabicLanguageDetector::containsArabic(englishInstructions)) {
        return bridgeError(ArabicAIBridgeError::Kind::arabicRemainedAfterEnglishTranslation);
    }

    report(ArabicAIBridgeProgress::processingInEnglish);
    Result answer = modelClient.transform(englishSource, englishInstructions, toArabic, {}, token);
    if (!answer) {
        return answer;
    }
    const QString out = answer->trimmed();
    if (cancelled()) {
        return IntelligenceError::cancellation();
    }
    if (out.contains(QStringLiteral("CRVLZXQIP"))) {
        return bridgeError(ArabicAIBridgeError::Kind::protectedInstructionContentLeaked);
    }
    if (toArabic && ArabicLanguageDetector::containsArabic(out)) {
        return bridgeError(ArabicAIBridgeError::Kind::modelReturnedNonEnglishOutput);
    }
    if (auto valid = protectedSource.validateTokens(out); !valid) {
        return IntelligenceError::bridgeError(valid.error());
    }
    const QString restored = protectedSource.restoreTokens(out);

    auto deliver = [&](const QString& text) {
        if (onUpdate) {
            runOnMainThreadAndWait([&] { onUpdate(text); });
        }
        return Result(text);
    };
    if (!toArabic) {
        return deliver(restored);
    }

    const ProtectedText protectedAnswer = ProtectedTextCodec::protect(restored, Scope::source);
    report(ArabicAIBridgeProgress::translatingToArabic);
    if (cancelled()) {
        return IntelligenceError::cancellation();
    }
    Result translated = translateGuarded(translationClient, protectedAnswer.text, english, arabic, token);
    if (!translated) {
        return translated;
    }
    if (cancelled()) {
        return IntelligenceError::cancellation();
    }
    if (auto valid = protectedAnswer.validateTokens(*translated); !valid) {
        return IntelligenceError::bridgeError(valid.error());
    }
    return deliver(protectedAnswer.restoreTokens(*translated).trimmed());
}

} // namespace corvalo
