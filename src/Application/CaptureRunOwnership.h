#pragma once

#include <QUuid>

#include <optional>

namespace corvalo {

// Which capture run is in progress. A run's completions act only while it is the
// current one; starting a capture or stopping the model forgets it.
struct CaptureRunOwnership {
    std::optional<QUuid> currentID;

    bool isCurrent(const QUuid& id) const { return currentID == id; }
    // Ends the run when it is the current one; false, and nothing changed, otherwise.
    bool finish(const QUuid& id) {
        if (!isCurrent(id)) {
            return false;
        }
        currentID.reset();
        return true;
    }
};

} // namespace corvalo
