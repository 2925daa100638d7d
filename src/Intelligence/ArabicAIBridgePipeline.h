#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Intelligence/LocalTranslation.h"
#include "Models/Expected.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

class ModelServer;

// The stage of a run that goes through English, in order.
enum class ArabicAIBridgeProgress {
    preparingTranslation,
    translatingToEnglish,
    processingInEnglish,
    translatingToArabic
};

struct ArabicAIBridgeTranslationClient {
    std::function<ArabicBridgeTranslationStatus(const QString& source, const QString& target)> status;
    // Must pass placeholder tokens through unchanged.
    std::function<TranslationResult(const QString& text, const QString& source, const QString& target,
                                    const CancellationToken& token)>
        translate;
};

struct ArabicAIBridgeModelClient {
    std::function<bool()> supportsArabicNatively;
    // englishOnly: the answer must be English. onPartial runs on the main thread.
    std::function<Expected<QString, IntelligenceError>(
        const QString& source, const QString& instructions, bool englishOnly,
        const std::function<void(const QString&)>& onPartial, const CancellationToken& token)>
        transform;

    // The model client of a transform: English when asked for English only, else the
    // requested output language, else the source's own.
    static ArabicAIBridgeModelClient forServer(ModelServer& server,
                                               const std::optional<QString>& requestedLanguage);
};

// Runs a model transform, through English when the text or instruction holds Arabic (or
// Arabic is asked for) and the model lacks Arabic: the Arabic is translated to English,
// the model answers in English, and the answer is translated back when Arabic output is
// wanted. Every crossing is guarded with placeholder tokens; a lost, repeated or leaked
// token refuses the run. Otherwise the model runs directly, streaming.
class ArabicAIBridgePipeline {
public:
    ArabicAIBridgePipeline() = delete;

    // Blocks the calling work thread. onProgress and onUpdate run on the main thread and
    // are waited for.
    static Expected<QString, IntelligenceError>
    transform(const QString& sourceText, const QString& instructions,
              const std::optional<QString>& requestedOutputLanguage,
              const ArabicAIBridgeTranslationClient& translationClient,
              const ArabicAIBridgeModelClient& modelClient,
              const std::function<void(ArabicAIBridgeProgress)>& onProgress,
              const std::function<void(const QString&)>& onUpdate, const CancellationToken& token);
};

} // namespace corvalo
