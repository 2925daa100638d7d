#include "Intelligence/ModelAvailability.h"

#include "UI/L10n.h"

namespace corvalo {

QString displayName(FoundationModelAvailability availability) {
    switch (availability) {
    case FoundationModelAvailability::available:
        return L10n::string(QStringLiteral("ai.available"), QStringLiteral("Available"));
    case FoundationModelAvailability::deviceNotEligible:
        return L10n::string(QStringLiteral("ai.unsupported"), QStringLiteral("Not supported"));
    case FoundationModelAvailability::modelNotEnabled:
        return L10n::string(QStringLiteral("ai.disabled"), QStringLiteral("Not enabled"));
    case FoundationModelAvailability::modelNotReady:
        break;
    }
    return L10n::string(QStringLiteral("ai.preparing"), QStringLiteral("Preparing"));
}

} // namespace corvalo
