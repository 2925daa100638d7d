#pragma once

#include "Platform/KeystrokePosting.h"

#include <QList>

namespace corvalo::testing {

// Keystrokes for the callers of KeystrokePosting: every request is recorded and stays
// pending until the test completes it, as the real poster completes later, after the
// user let go of the keys.
class RecordingKeystrokePoster final : public KeystrokePosting {
public:
    struct Request {
        Keystroke keystroke;
        RunningApplication target;
        std::function<void(bool)> completion;
    };

    bool available = true;
    QList<Request> requests;

    bool isAvailable() const override { return available; }

    void post(Keystroke keystroke, const RunningApplication& target,
              std::function<void(bool posted)> completion) override {
        requests.append({keystroke, target, std::move(completion)});
    }

    // Completes the oldest pending request.
    void completeNext(bool posted) {
        if (!requests.isEmpty()) {
            Request request = requests.takeFirst();
            request.completion(posted);
        }
    }
};

} // namespace corvalo::testing
