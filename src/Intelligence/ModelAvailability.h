#pragma once

#include "Models/RawValue.h"

#include <QString>

#include <array>
#include <utility>

namespace corvalo {

// Whether the on-device model (a model server on this computer) can be used now.
enum class FoundationModelAvailability {
    available,
    // CORVALO_MODEL_URL names an address that is not on this computer: refused, since
    // clipboard text must never leave the machine.
    deviceNotEligible,
    // No model server is configured (CORVALO_MODEL_URL is not set).
    modelNotEnabled,
    // The server does not answer, or does not serve the configured model.
    modelNotReady,
};

template <> struct RawValues<FoundationModelAvailability> {
    static constexpr std::array cases{
        std::pair{FoundationModelAvailability::available, "available"},
        std::pair{FoundationModelAvailability::deviceNotEligible, "deviceNotEligible"},
        std::pair{FoundationModelAvailability::modelNotEnabled, "modelNotEnabled"},
        std::pair{FoundationModelAvailability::modelNotReady, "modelNotReady"}};
};

// "Available", "Not supported", "Not enabled" or "Preparing", in the display language.
QString displayName(FoundationModelAvailability availability);

// The user-facing message for a model that cannot be used, in the display language.
QString localizedUnavailableMessage(FoundationModelAvailability availability);

} // namespace corvalo
