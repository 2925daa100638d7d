#pragma once

#include "UI/Library/LocalizedWidget.h"
#include "UI/Onboarding/OnboardingActions.h"

#include <QPointer>

#include <functional>

class QBoxLayout;
class QLabel;

namespace corvalo {

class ActionButton;
class AppModel;
class CorvaloGlassBackdrop;
class OnboardingSession;

// The tutorial window's content: a header with the program's name and the progress,
// the page of the session's current step, and the row of controls, on the glass
// backdrop. It keeps nothing of its own: everything shown follows the session's step and
// the stored shortcut that opens the library, and it is rebuilt when either changes.
// Its buttons act through `OnboardingActions`; ⌃Return (and ⌘Return) press the step's
// prominent button, Escape and ⌃. skip and close. Return, ⌃N and ⌃P belong to the
// panel's key handling, which acts before the view sees them.
class OnboardingView : public LocalizedWidget {
    Q_OBJECT

public:
    static constexpr int margin = 28;
    static constexpr int rowSpacing = 22;

    // The model and the session must outlive the view, or the view does nothing once
    // the session is gone.
    OnboardingView(AppModel& model, OnboardingSession& session, std::function<void()> onClose,
                   std::function<void()> onOpenLibrary, QWidget* parent = nullptr);

    // What is on screen now, for the tests and assistive technologies.
    QLabel* progressLabel() const { return m_progress; }
    QLabel* pageTitle() const { return m_title; }
    QLabel* pageMessage() const { return m_message; }
    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* backButton() const { return m_back; }
    ActionButton* rowPrimaryButton() const { return m_rowPrimary; }
    ActionButton* pagePrimaryButton() const { return m_pagePrimary; }
    QLabel* practiceNote() const { return m_practiceNote; }
    QLabel* shortcutText() const { return m_shortcut; }
    QLabel* closingNote() const { return m_closingNote; }

    // The prominent button of the step: Start, copy, Open Library or Close.
    void pressPrimary();

protected:
    void retranslate() override;
    void applyColors() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* makeHeader();
    void buildPage();
    void buildControls();
    QWidget* makePracticeNoteCard(QWidget* parent);
    QWidget* makeShortcutCard(QWidget* parent);
    void perform(OnboardingAction action);

    AppModel& m_model;
    QPointer<OnboardingSession> m_session;
    std::function<void()> m_onClose;
    std::function<void()> m_onOpenLibrary;

    CorvaloGlassBackdrop* m_backdrop;
    QLabel* m_appIcon = nullptr;
    QLabel* m_productName = nullptr;
    QLabel* m_progress = nullptr;
    QWidget* m_page = nullptr;
    QBoxLayout* m_pageBox = nullptr;
    QWidget* m_controls = nullptr;
    QBoxLayout* m_controlsBox = nullptr;

    // The current page's parts; absent where the page has none.
    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_practiceNote = nullptr;
    QLabel* m_shortcut = nullptr;
    QLabel* m_closingNote = nullptr;
    ActionButton* m_pagePrimary = nullptr;
    ActionButton* m_cancel = nullptr;
    ActionButton* m_back = nullptr;
    ActionButton* m_rowPrimary = nullptr;
    QString m_symbolName;
};

} // namespace corvalo
