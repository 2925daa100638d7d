#pragma once

#include "Models/Decoded.h"
#include "Models/RawValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>

#include <set>

namespace corvalo {

enum class OnboardingStatus {
    notStarted,
    inProgress,
    skipped,
    completed,
};

template <> struct RawValues<OnboardingStatus> {
    static constexpr std::array cases{
        std::pair{OnboardingStatus::notStarted, "notStarted"},
        std::pair{OnboardingStatus::inProgress, "inProgress"},
        std::pair{OnboardingStatus::skipped, "skipped"},
        std::pair{OnboardingStatus::completed, "completed"},
    };
};

// The three things the tutorial teaches, remembered once done.
enum class OnboardingBasicStep {
    practiceCopy,
    libraryOpened,
    historyItemReactivated,
};

template <> struct RawValues<OnboardingBasicStep> {
    static constexpr std::array cases{
        std::pair{OnboardingBasicStep::practiceCopy, "practiceCopy"},
        std::pair{OnboardingBasicStep::libraryOpened, "libraryOpened"},
        std::pair{OnboardingBasicStep::historyItemReactivated, "historyItemReactivated"},
    };
};

// The page the tutorial window shows; never stored.
enum class OnboardingStep {
    welcome,
    practiceCopy,
    openLibrary,
    recopyFromLibrary,
    done,
};

// What the application reports to a running tutorial; never stored.
enum class OnboardingEvent {
    practiceCopy,           // the practice text was copied
    libraryOpened,          // the library was opened
    historyItemReactivated, // the practice item was copied again from the library
};

// What the settings file remembers of the tutorial.
struct OnboardingProgress {
    static constexpr qint64 currentTutorialVersion = 1;

    OnboardingStatus status = OnboardingStatus::notStarted;
    qint64 tutorialVersion = currentTutorialVersion;
    // Ordered by step, so the file lists them the same way at every save.
    std::set<OnboardingBasicStep> completedBasicSteps;

    friend bool operator==(const OnboardingProgress&, const OnboardingProgress&) = default;

    bool hasCompleted(OnboardingBasicStep step) const { return completedBasicSteps.contains(step); }

    // A progress of another tutorial version starts over unless it was skipped or
    // completed: a finished tutorial is not offered again after an update.
    OnboardingProgress restartedIfStale() const;

    QJsonObject toJSON() const;
    // All three keys required; a repeated step name reads as one.
    static Decoded<OnboardingProgress> fromJSON(const QJsonValue& value);
};

} // namespace corvalo

Q_DECLARE_METATYPE(corvalo::OnboardingProgress)
