#pragma once

#include <QUuid>

#include <optional>

namespace corvalo {

// While the tutorial guides the library, only the practice note may be chosen.
struct OnboardingLibraryTransition {
    static bool acceptsSelection(bool isGuided, const QUuid& selectedID,
                                 const std::optional<QUuid>& practiceEntryID) {
        return !isGuided || (practiceEntryID && *practiceEntryID == selectedID);
    }
};

} // namespace corvalo
