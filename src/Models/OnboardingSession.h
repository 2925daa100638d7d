#pragma once

#include "Models/Onboarding.h"

#include <QObject>

#include <functional>

namespace corvalo {

// The state machine a running tutorial window follows: the page shown and the
// progress, advanced by the events the application reports. Every change of the
// progress goes to a callback that stores it in the settings, unless the session is
// a replay started from the settings window, which stores nothing. Main thread only;
// the callback runs inside the operation that changed the progress.
class OnboardingSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(corvalo::OnboardingStep step READ step NOTIFY stepChanged)
    Q_PROPERTY(corvalo::OnboardingProgress progress READ progress NOTIFY progressChanged)

public:
    using ProgressCallback = std::function<void(const OnboardingProgress&)>;

    // A progress of another tutorial version that is not finished (skipped or
    // completed) starts over. A session that is not a replay resumes an unfinished
    // tutorial at its first basic step not done, and completes one whose steps are all
    // done at once.
    OnboardingSession(const OnboardingProgress& progress, bool replay, ProgressCallback onProgressChange,
                      QObject* parent = nullptr);

    OnboardingStep step() const { return m_step; }
    const OnboardingProgress& progress() const { return m_progress; }
    bool persistsProgress() const { return m_persistsProgress; }

    // Advances when the event is the one the current page waits for; any other event
    // is ignored, not remembered. True when this event finished the tutorial.
    bool receive(OnboardingEvent event);
    // Marks the tutorial skipped unless it is completed; the caller closes the window.
    void skip();
    void goBack();
    bool canGoBack() const;
    // Leaves the welcome page; does nothing on any other page.
    void start();
    void updateStatusToInProgress();
    void complete(OnboardingBasicStep step);
    void finish(OnboardingBasicStep step);

Q_SIGNALS:
    void stepChanged(corvalo::OnboardingStep step);
    void progressChanged(const corvalo::OnboardingProgress& progress);

private:
    void setStep(OnboardingStep step);
    void setProgress(const OnboardingProgress& progress);
    void reportProgress();

    OnboardingStep m_step = OnboardingStep::welcome;
    OnboardingProgress m_progress;
    bool m_persistsProgress = true;
    ProgressCallback m_onProgressChange;
};

} // namespace corvalo
