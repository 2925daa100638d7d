#include "Models/OnboardingSession.h"

namespace corvalo {

namespace {

bool hasCompletedEveryStep(const OnboardingProgress& progress) {
    for (const OnboardingBasicStep step : allCases<OnboardingBasicStep>()) {
        if (!progress.hasCompleted(step)) {
            return false;
        }
    }
    return true;
}

OnboardingStep resumedStep(const OnboardingProgress& progress) {
    if (!progress.hasCompleted(OnboardingBasicStep::practiceCopy)) {
        return OnboardingStep::practiceCopy;
    }
    if (!progress.hasCompleted(OnboardingBasicStep::libraryOpened)) {
        return OnboardingStep::openLibrary;
    }
    return OnboardingStep::recopyFromLibrary;
}

} // namespace

OnboardingSession::OnboardingSession(const OnboardingProgress& progress, bool replay,
                                     ProgressCallback onProgressChange, QObject* parent)
    : QObject(parent), m_progress(progress.restartedIfStale()), m_persistsProgress(!replay),
      m_onProgressChange(std::move(onProgressChange)) {
    if (replay || m_progress.status != OnboardingStatus::inProgress) {
        return;
    }
    if (hasCompletedEveryStep(m_progress)) {
        m_progress.status = OnboardingStatus::completed;
        reportProgress();
        m_step = OnboardingStep::done;
    } else {
        m_step = resumedStep(m_progress);
    }
}

bool OnboardingSession::receive(OnboardingEvent event) {
    const bool wasDone = m_step == OnboardingStep::done;
    if (m_step == OnboardingStep::practiceCopy && event == OnboardingEvent::practiceCopy) {
        complete(OnboardingBasicStep::practiceCopy);
        setStep(OnboardingStep::openLibrary);
    } else if (m_step == OnboardingStep::openLibrary && event == OnboardingEvent::libraryOpened) {
        complete(OnboardingBasicStep::libraryOpened);
        setStep(OnboardingStep::recopyFromLibrary);
    } else if (m_step == OnboardingStep::recopyFromLibrary &&
               event == OnboardingEvent::historyItemReactivated) {
        finish(OnboardingBasicStep::historyItemReactivated);
    }
    return !wasDone && m_step == OnboardingStep::done;
}

void OnboardingSession::skip() {
    if (m_progress.status == OnboardingStatus::completed) {
        return;
    }
    OnboardingProgress skipped = m_progress;
    skipped.status = OnboardingStatus::skipped;
    setProgress(skipped);
    reportProgress();
}

void OnboardingSession::goBack() {
    switch (m_step) {
    case OnboardingStep::practiceCopy:
        setStep(OnboardingStep::welcome);
        break;
    case OnboardingStep::openLibrary:
        setStep(OnboardingStep::practiceCopy);
        break;
    case OnboardingStep::recopyFromLibrary:
        setStep(OnboardingStep::openLibrary);
        break;
    case OnboardingStep::welcome:
    case OnboardingStep::done:
        break;
    }
}

bool OnboardingSession::canGoBack() const {
    return m_step == OnboardingStep::practiceCopy || m_step == OnboardingStep::openLibrary ||
           m_step == OnboardingStep::recopyFromLibrary;
}

void OnboardingSession::start() {
    if (m_step != OnboardingStep::welcome) {
        return;
    }
    updateStatusToInProgress();
    setStep(OnboardingStep::practiceCopy);
}

void OnboardingSession::updateStatusToInProgress() {
    if (m_progress.status != OnboardingStatus::notStarted) {
        return;
    }
    OnboardingProgress started = m_progress;
    started.status = OnboardingStatus::inProgress;
    setProgress(started);
    reportProgress();
}

void OnboardingSession::complete(OnboardingBasicStep step) {
    OnboardingProgress updated = m_progress;
    updated.completedBasicSteps.insert(step);
    setProgress(updated);
    updateStatusToInProgress();
    reportProgress();
}

void OnboardingSession::finish(OnboardingBasicStep step) {
    OnboardingProgress finished = m_progress;
    finished.completedBasicSteps.insert(step);
    finished.status = OnboardingStatus::completed;
    finished.tutorialVersion = OnboardingProgress::currentTutorialVersion;
    setProgress(finished);
    reportProgress();
    setStep(OnboardingStep::done);
}

void OnboardingSession::setStep(OnboardingStep step) {
    if (m_step == step) {
        return;
    }
    m_step = step;
    Q_EMIT stepChanged(m_step);
}

void OnboardingSession::setProgress(const OnboardingProgress& progress) {
    if (m_progress == progress) {
        return;
    }
    m_progress = progress;
    Q_EMIT progressChanged(m_progress);
}

void OnboardingSession::reportProgress() {
    if (m_persistsProgress && m_onProgressChange) {
        m_onProgressChange(m_progress);
    }
}

} // namespace corvalo
