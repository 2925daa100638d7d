// Texts on their way to the model: the sensitive-text screen reads any text in bounded
// time without a crash and finds a secret wherever it stands, and the protected-text codec gives back exactly
// the text it protected once its tokens are put back.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Intelligence/ProtectedTextCodec.h"
#include "Intelligence/SensitiveTextScreen.h"

namespace corvalo::fuzz {

void sensitiveTextScreen(QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    // As the semantic analysis screens a copy before tagging it.
    if (SensitiveTextScreen::flags(text)) {
        // A secret stays a secret among other lines of a longer copy.
        require(SensitiveTextScreen::flags(QStringLiteral("Notes\n") + text + QStringLiteral("\nThanks")),
                "a sensitive text is screened among other lines");
    }
}

void protectedTextCodec(QByteArrayView bytes) {
    FuzzInput input(bytes);
    static const ProtectedTextCodec::Scope scopes[] = {ProtectedTextCodec::Scope::source,
                                                       ProtectedTextCodec::Scope::instruction,
                                                       ProtectedTextCodec::Scope::documentMarkers};
    const ProtectedTextCodec::Scope scope = scopes[input.byte() % 3];
    const QString text = QString::fromUtf8(input.rest());
    const ProtectedText protectedText = ProtectedTextCodec::protect(text, scope);
    require(bool(protectedText.validateTokens(protectedText.text)),
            "the protected text holds each token once");
    require(protectedText.restoreTokens(protectedText.text) == text,
            "the spans put back give the text that was protected");
    qsizetype previousEnd = 0;
    for (const ProtectedText::Replacement& replacement : protectedText.replacements) {
        require(!replacement.span.isEmpty(), "no empty span is protected");
        require(!text.isEmpty() && text.indexOf(replacement.span, previousEnd) >= 0,
                "the spans are the text's own, in order");
        previousEnd = text.indexOf(replacement.span, previousEnd) + replacement.span.size();
    }
    if (scope == ProtectedTextCodec::Scope::instruction) {
        protectedText.restoreInstructionTokens(protectedText.text);
    }
}

} // namespace corvalo::fuzz
