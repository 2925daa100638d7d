#include "Intelligence/ArabicAIBridgeError.h"

#include <QList>
#include <QStringView>

namespace corvalo {

QString ArabicAIBridgeError::description() const {
    switch (kind) {
    case Kind::unsupportedTranslationPair:
        return QStringLiteral("On-device Arabic and English translation is not available on this computer.");
    case Kind::protectedContentChanged:
        return QStringLiteral(
            "A protected URL, number, email address, code fragment, or document marker changed "
            "during processing.");
    case Kind::unsupportedProtectedInstructionContent:
        return QStringLiteral(
            "An Arabic URL or code fragment in the custom instruction cannot be passed safely to "
            "the on-device model.");
    case Kind::protectedInstructionContentLeaked:
        return QStringLiteral(
            "Protected custom-instruction content appeared in the generated result. No partial "
            "result was copied.");
    case Kind::arabicRemainedAfterEnglishTranslation:
        return QStringLiteral("The source could not be translated completely into English.");
    case Kind::modelReturnedNonEnglishOutput:
        return QStringLiteral(
            "The on-device model returned an unexpected language. No partial result was copied.");
    }
    return {};
}

bool ArabicLanguageDetector::containsArabic(const QString& text) {
    static constexpr char32_t ranges[][2] = {
        {0x0600, 0x06FF},   {0x0750, 0x077F},   {0x0870, 0x08FF},   {0xFB50, 0xFDFF},   {0xFE70, 0xFEFF},
        {0x10E60, 0x10E7F}, {0x10EC0, 0x10EFF}, {0x1EC70, 0x1ECBF}, {0x1ED00, 0x1ED4F}, {0x1EE00, 0x1EEFF},
    };
    for (const uint scalar : text.toUcs4()) {
        for (const auto& range : ranges) {
            if (scalar >= range[0] && scalar <= range[1]) {
                return true;
            }
        }
    }
    return false;
}

} // namespace corvalo
