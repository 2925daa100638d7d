#pragma once

#include <QString>

namespace corvalo {

// Whether the on-device language model (the local model server) can be used now.
enum class FoundationModelAvailability {
    available,
    deviceNotEligible,
    appleIntelligenceNotEnabled, // no model server is configured
    modelNotReady,               // configured, but not answering or without the model
};

// "Available", "Not supported", "Not enabled" or "Preparing", in the display language.
QString displayName(FoundationModelAvailability availability);

} // namespace corvalo
