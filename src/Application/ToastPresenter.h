#pragma once

#include "Application/DelayScheduling.h"
#include "Application/ToastPresentation.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace corvalo {

class PanelPresentation;
class ToastPanel;

// Shows the toasts through which every feature reports its outcome: one at a time, near
// the top of the main screen (the one the user works on), each removed when its style's time is up. Deletes
// every toast panel it made when it goes. Main thread only.
class ToastPresenter final : public QObject {
    Q_OBJECT

public:
    // The presentation outlives the presenter; so does `clock`, which times each toast's
    // removal (none: the event loop's timers).
    explicit ToastPresenter(const PanelPresentation& presentation, DelayScheduling* clock = nullptr,
                            QObject* parent = nullptr);
    ~ToastPresenter() override;

    // Shows a toast, replacing the one on screen, and answers its panel.
    ToastPanel* present(const QString& message, const QString& symbol, ToastPresentationStyle style);
    // The toast on screen, if any.
    ToastPanel* panel() const { return m_toastPanel; }

private:
    void position(ToastPanel* panel);

    const PanelPresentation& m_presentation;
    EventLoopScheduling m_eventLoopClock{this};
    DelayScheduling& m_clock;
    ToastTimeline m_toasts;
    QPointer<ToastPanel> m_toastPanel;
    // Every toast panel not yet removed (the one on screen and those replaced but not
    // yet due), so that none outlives the presenter.
    QList<QPointer<ToastPanel>> m_toastPanels;
};

} // namespace corvalo
