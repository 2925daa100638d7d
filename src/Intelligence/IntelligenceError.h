#pragma once

#include "Intelligence/ArabicAIBridgeError.h"
#include "Intelligence/ModelAvailability.h"

#include <QString>

namespace corvalo {

// Why an on-device transform, translation or model request ended without a result.
struct IntelligenceError {
    enum class Kind {
        cancelled,
        modelUnavailable,  // the model could not be used; see availability
        bridge,            // the Arabic-English bridge refused the run; see bridge
        translationBusy,   // another translation is already running
        translationFailed, // the translator failed; message says why
        modelServerFailed, // the model server failed or answered something unreadable
    };

    Kind kind = Kind::cancelled;
    FoundationModelAvailability availability = FoundationModelAvailability::available;
    ArabicAIBridgeError bridge;
    QString message;            // localised, for translationFailed and modelServerFailed
    bool answerTooLong = false; // modelServerFailed: the answer passed its size limit

    static IntelligenceError cancellation() { return {}; }
    static IntelligenceError unavailable(FoundationModelAvailability availability) {
        return {Kind::modelUnavailable, availability, {}, {}};
    }
    static IntelligenceError bridgeError(const ArabicAIBridgeError& error) {
        return {Kind::bridge, FoundationModelAvailability::available, error, {}};
    }
    static IntelligenceError busy() {
        return {Kind::translationBusy, FoundationModelAvailability::available, {}, {}};
    }
    static IntelligenceError translation(const QString& message) {
        return {Kind::translationFailed, FoundationModelAvailability::available, {}, message};
    }
    static IntelligenceError modelServer(const QString& message) {
        return {Kind::modelServerFailed, FoundationModelAvailability::available, {}, message};
    }

    static IntelligenceError tooLong(const QString& message) {
        IntelligenceError error = modelServer(message);
        error.answerTooLong = true;
        return error;
    }

    bool isCancellation() const { return kind == Kind::cancelled; }

    // The error's own description: localised for the model and translation errors, the
    // bridge's fixed English text for a bridge refusal.
    QString localizedDescription() const;
};

} // namespace corvalo
