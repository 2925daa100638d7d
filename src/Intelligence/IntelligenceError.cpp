#include "Intelligence/IntelligenceError.h"

#include "UI/L10n.h"

namespace corvalo {

QString localizedUnavailableMessage(FoundationModelAvailability availability) {
    switch (availability) {
    case FoundationModelAvailability::available:
        return L10n::string(QStringLiteral("error.ai.unavailable"),
                            QStringLiteral("The on-device model is unavailable."));
    case FoundationModelAvailability::deviceNotEligible:
        return L10n::string(
            QStringLiteral("error.ai.device_not_eligible"),
            QStringLiteral("This computer cannot use the model server in CORVALO_MODEL_URL: it must "
                           "run on this computer (127.0.0.1, ::1 or localhost)."));
    case FoundationModelAvailability::modelNotEnabled:
        return L10n::string(
            QStringLiteral("error.ai.not_enabled"),
            QStringLiteral("Start a local model server and set CORVALO_MODEL_URL to its address to "
                           "use this action."));
    case FoundationModelAvailability::modelNotReady:
        return L10n::string(
            QStringLiteral("error.ai.model_not_ready"),
            QStringLiteral("The on-device model is not ready yet. Check that the local model server "
                           "is running and serves the model named in CORVALO_MODEL."));
    }
    return {};
}

QString IntelligenceError::localizedDescription() const {
    switch (kind) {
    case Kind::cancelled:
        return L10n::string(QStringLiteral("error.ai.cancelled"),
                            QStringLiteral("The action was cancelled."));
    case Kind::modelUnavailable:
        return localizedUnavailableMessage(availability);
    case Kind::bridge:
        return bridge.description();
    case Kind::translationBusy:
        return QStringLiteral("Another on-device translation is already in progress.");
    case Kind::translationFailed:
    case Kind::modelServerFailed:
        return message;
    }
    return {};
}

} // namespace corvalo
