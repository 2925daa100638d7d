#pragma once

#include <QString>

namespace corvalo {

// Why the Arabic-English bridge (or its protected-text checks) refused a run. The
// descriptions are fixed English texts; the transform panel shows localised texts of
// its own for each case.
struct ArabicAIBridgeError {
    enum class Kind {
        unsupportedTranslationPair,
        protectedContentChanged,
        unsupportedProtectedInstructionContent,
        protectedInstructionContentLeaked,
        arabicRemainedAfterEnglishTranslation,
        modelReturnedNonEnglishOutput,
    };

    Kind kind = Kind::protectedContentChanged;
    // The language pair translation cannot serve; only for unsupportedTranslationPair.
    QString source;
    QString target;

    static ArabicAIBridgeError unsupportedTranslationPair(const QString& source, const QString& target) {
        return {Kind::unsupportedTranslationPair, source, target};
    }
    static ArabicAIBridgeError of(Kind kind) { return {kind, {}, {}}; }

    QString description() const;

    friend bool operator==(const ArabicAIBridgeError& a, const ArabicAIBridgeError& b) {
        if (a.kind != b.kind) {
            return false;
        }
        return a.kind != Kind::unsupportedTranslationPair || (a.source == b.source && a.target == b.target);
    }
};

// Whether a text holds Arabic script, by code point alone (no normalisation first).
class ArabicLanguageDetector {
public:
    ArabicLanguageDetector() = delete;
    static bool containsArabic(const QString& text);
};

} // namespace corvalo
