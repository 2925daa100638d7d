#include "Application/ToastPresenter.h"

#include "Application/PanelPresentation.h"
#include "UI/RoundedWindowShape.h"
#include "UI/ToastPanel.h"

#include <QGuiApplication>
#include <QWindow>

namespace corvalo {

ToastPresenter::ToastPresenter(const PanelPresentation& presentation, DelayScheduling* clock, QObject* parent)
    : QObject(parent), m_presentation(presentation), m_clock(clock != nullptr ? *clock : m_eventLoopClock) {
    // A panel opened while a toast is up (the library at start, with a notice of the
    // history's read) is stacked over it by the window manager: the toast comes back on
    // top, or its text would be hidden for its whole time on screen.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (m_toastPanel && m_toastPanel->isVisible()) {
            m_toastPanel->raise();
        }
    });
}

ToastPresenter::~ToastPresenter() {
    for (const QPointer<ToastPanel>& panel : std::as_const(m_toastPanels)) {
        delete panel.data();
    }
}

ToastPanel* ToastPresenter::present(const QString& message, const QString& symbol,
                                    ToastPresentationStyle style) {
    if (m_toastPanel) {
        // Hidden, not closed: its own removal still comes and finds it hidden.
        m_toastPanel->hide();
    }
    auto* panel = new ToastPanel(message, symbol, style);
    const ToastTimeline::Shown shown = m_toasts.show();
    m_toastPanel = panel;
    m_toastPanels.removeAll(nullptr);
    m_toastPanels.append(panel);
    position(panel);
    RoundedWindowShape::apply(panel, &ToastPanel::cardOutline, m_presentation.desktopComposites());
    panel->show();

    QPointer<ToastPanel> shownPanel(panel);
    const std::chrono::milliseconds duration(ToastStyleMetrics::of(style).durationMilliseconds);
    // The presenter may be gone when a clock of the caller's runs the step.
    m_clock.schedule(duration, [this, presenter = QPointer<ToastPresenter>(this), shownPanel, shown] {
        if (!presenter) {
            return;
        }
        if (shownPanel) {
            shownPanel->hide();
            shownPanel->deleteLater();
        }
        if (m_toasts.expire(shown.id)) {
            m_toastPanel.clear();
        }
    });
    return panel;
}

void ToastPresenter::position(ToastPanel* panel) {
    const std::optional<ScreenLayout::Screen> screen = m_presentation.mainScreen();
    const QRect available = screen ? screen->available : QRect();
    panel->move(toastFrame(available, panel->size()).topLeft());
}

} // namespace corvalo
