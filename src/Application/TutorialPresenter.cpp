#include "Application/TutorialPresenter.h"

#include "Application/AppModel.h"
#include "Application/OnboardingLibraryTransition.h"
#include "Application/PanelPresentation.h"
#include "Application/PresenceWindows.h"
#include "UI/Onboarding/OnboardingActions.h"
#include "UI/Onboarding/OnboardingKeyMonitor.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/Onboarding/OnboardingView.h"

namespace corvalo {

TutorialPresenter::TutorialPresenter(AppModel& model, ApplicationWorkspace& workspace,
                                     PanelPresentation& presentation, std::function<void()> showGuidedLibrary,
                                     QObject* parent)
    : QObject(parent), m_model(model), m_workspace(workspace), m_presentation(presentation),
      m_showGuidedLibrary(std::move(showGuidedLibrary)), m_scheduler(this) {}

TutorialPresenter::~TutorialPresenter() {
    delete m_keyMonitor;
    delete m_panel;
}

void TutorialPresenter::show(bool replay, OnboardingSession* session) {
    if (session != nullptr) {
        if (!m_returnApplication) {
            m_returnApplication = m_workspace.externalFrontmostApplication();
        }
    } else {
        m_returnApplication = m_workspace.externalFrontmostApplication();
        session = m_model.beginOnboarding(replay);
    }
    if (m_panel == nullptr) {
        m_panel = new OnboardingPanel();
        connect(m_panel, &OnboardingPanel::closeRequested, this, &TutorialPresenter::closeRequested);
    }
    m_panel->setView(new OnboardingView(m_model, *session, whilePresent(&TutorialPresenter::closeAndReturn),
                                        whilePresent(&TutorialPresenter::showGuidedLibrary), m_panel));
    m_panel->resize(OnboardingPanel::contentSize);
    m_presentation.present(m_panel);
    installKeyMonitor(*session);
}

std::function<void()> TutorialPresenter::whilePresent(void (TutorialPresenter::*action)()) {
    return [self = QPointer<TutorialPresenter>(this), action] {
        if (self) {
            (self.data()->*action)();
        }
    };
}

void TutorialPresenter::closeAndReturn() {
    close(true);
}

void TutorialPresenter::showGuidedLibrary() {
    m_showGuidedLibrary();
    close(false);
}

void TutorialPresenter::hidePanel() {
    if (m_panel != nullptr && m_panel->isVisible()) {
        m_panel->hide();
        PresenceWindows::announceWindowDidHide(m_panel);
    }
}

void TutorialPresenter::close(bool restoreFocus) {
    hidePanel();
    removeKeyMonitor();
    if (restoreFocus) {
        restoreReturnApplication();
    }
}

void TutorialPresenter::installKeyMonitor(OnboardingSession& session) {
    removeKeyMonitor();
    const QPointer<TutorialPresenter> self(this);
    const QPointer<OnboardingSession> watched(&session);
    m_keyMonitor = new OnboardingKeyMonitor(m_panel, [self, watched](OnboardingKeyboardCommand command) {
        if (self && watched) {
            self->performKeyboardCommand(command, *watched);
        }
    });
}

void TutorialPresenter::removeKeyMonitor() {
    if (m_keyMonitor != nullptr) {
        // It may be running its own handler right now: it goes once that is over.
        std::exchange(m_keyMonitor, nullptr)->remove();
    }
}

void TutorialPresenter::performKeyboardCommand(OnboardingKeyboardCommand command,
                                               OnboardingSession& session) {
    OnboardingActions{m_model, session, whilePresent(&TutorialPresenter::closeAndReturn),
                      whilePresent(&TutorialPresenter::showGuidedLibrary)}
        .perform(onboardingAction(command, session.step()));
}

void TutorialPresenter::closeRequested() {
    // The window manager's close: the tutorial is skipped (a completed one stays so).
    if (OnboardingSession* session = m_model.onboardingSession()) {
        session->skip();
    }
    close(true);
}

void TutorialPresenter::restoreReturnApplication() {
    if (std::optional<RunningApplication> application = std::exchange(m_returnApplication, std::nullopt)) {
        if (m_workspace.isTerminated(*application)) {
            return; // it has quit: the tutorial simply closes
        }
        m_scheduler.schedule(std::chrono::milliseconds(0),
                             [this, target = *application] { m_workspace.activate(target); });
        return;
    }
    // No application to go back to: the program steps back unless another of its
    // windows is on screen. Its panels are hidden already; there is nothing more to hide.
}

void TutorialPresenter::libraryPresentationBegins(bool guided) {
    OnboardingSession* session = m_model.onboardingSession();
    if (session != nullptr && OnboardingLibraryTransition::takesLibraryFromTutorial(
                                  guided, m_panel != nullptr && m_panel->isVisible(), session->step())) {
        m_librarySession = session;
    } else if (!guided) {
        m_librarySession.clear();
    }
}

bool TutorialPresenter::finishLibraryPresentationIfNeeded() {
    OnboardingSession* session = std::exchange(m_librarySession, nullptr);
    using After = OnboardingLibraryTransition::AfterLibrary;
    const After after = OnboardingLibraryTransition::afterLibraryCloses(
        session != nullptr ? std::optional(session->step()) : std::nullopt);
    if (after == After::showTutorialAgain) {
        show(false, session);
    }
    // Once finished, the model brings the tutorial back by itself on the next turn.
    return after != After::returnFocus;
}

} // namespace corvalo
