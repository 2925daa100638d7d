#pragma once

#include "Application/DelayScheduling.h"
#include "Models/OnboardingSession.h"
#include "Platform/ApplicationWorkspace.h"
#include "UI/Onboarding/OnboardingKeyboard.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace corvalo {

class AppModel;
class OnboardingKeyMonitor;
class OnboardingPanel;
class PanelPresentation;

// The tutorial's panel: shows it with a new view of the session, handles its keys while
// it is shown, gives the focus back to the application in front when it first opened,
// and hands over to the library at the tutorial's library steps and back. Main thread
// only.
class TutorialPresenter final : public QObject {
    Q_OBJECT

public:
    // `showGuidedLibrary` opens the library for the tutorial's library step. The model,
    // workspace and presentation outlive the presenter.
    TutorialPresenter(AppModel& model, ApplicationWorkspace& workspace, PanelPresentation& presentation,
                      std::function<void()> showGuidedLibrary, QObject* parent = nullptr);
    ~TutorialPresenter() override;

    // Shows the tutorial. Without a session a new one begins through the model (a
    // replay stores nothing) and the application in front is remembered to return to;
    // with the running session, what was remembered when it first opened is kept.
    void show(bool replay, OnboardingSession* session);
    // Puts the tutorial away; with `restoreFocus`, gives the focus back to the
    // application remembered when it opened.
    void close(bool restoreFocus);
    void hidePanel();
    void removeKeyMonitor();
    void performKeyboardCommand(OnboardingKeyboardCommand command, OnboardingSession& session);

    // The library is being shown; `guided` when the tutorial asked for it. At the
    // tutorial's library step, with its panel on screen, the presentation belongs to the
    // tutorial, which decides what comes after it.
    void libraryPresentationBegins(bool guided);
    // The tutorial session that opened the library at one of its library steps.
    OnboardingSession* librarySession() const { return m_librarySession; }
    void forgetLibrarySession() { m_librarySession.clear(); }
    // When the library that the tutorial opened goes away: at the re-copy step the
    // tutorial comes back; at the re-copy step or once finished, true (the tutorial takes
    // over and the library gives no focus back); otherwise false.
    bool finishLibraryPresentationIfNeeded();

    OnboardingPanel* panel() const { return m_panel; }
    bool hasKeyMonitor() const { return m_keyMonitor != nullptr; }
    const std::optional<RunningApplication>& returnApplication() const { return m_returnApplication; }

private:
    void installKeyMonitor(OnboardingSession& session);
    void restoreReturnApplication();
    void closeRequested();
    void showGuidedLibrary();
    void closeAndReturn();
    // The action, run only while the presenter still exists (the view and the key
    // actions may outlive it).
    std::function<void()> whilePresent(void (TutorialPresenter::*action)());

    AppModel& m_model;
    ApplicationWorkspace& m_workspace;
    PanelPresentation& m_presentation;
    std::function<void()> m_showGuidedLibrary;
    EventLoopScheduling m_scheduler;
    OnboardingPanel* m_panel = nullptr;
    OnboardingKeyMonitor* m_keyMonitor = nullptr;
    std::optional<RunningApplication> m_returnApplication;
    QPointer<OnboardingSession> m_librarySession;
};

} // namespace corvalo
