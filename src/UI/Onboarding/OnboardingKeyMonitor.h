#pragma once

#include "UI/Onboarding/OnboardingKeyboard.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvalo {

// The tutorial panel's key handling, ahead of every widget in the panel: watches the
// application's key presses and takes those of the tutorial's key table while the panel
// is on screen and is the press's window (which it is only while it has the keyboard). A taken press is
// carried out through the callback and goes no further; every other press passes on untouched. It lives while
// the tutorial is shown.
class OnboardingKeyMonitor : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(OnboardingKeyboardCommand)>;

    OnboardingKeyMonitor(QWidget* panel, Handler handler, QObject* parent = nullptr);
    ~OnboardingKeyMonitor() override;

    // Stops watching at once and goes on the next turn of the event loop: safe from
    // inside its own handler.
    void remove();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_panel;
    Handler m_handler;
};

} // namespace corvalo
