#pragma once

#include "Capture/FrozenScreens.h"
#include "Capture/ScreenSelecting.h"
#include "Capture/ScreenSelectionView.h"
#include "Platform/ScreenGrabbing.h"
#include "Platform/ScreenSelectionGestureCapturing.h"
#include "Platform/WindowPixelPlacing.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace corvalo {

// The selection overlay: covers every screen with a view of it as it was when the
// selection opened (each view exactly on its screen's pixels), takes the pointer so that a drag never reaches
// the windows below, and takes Escape from whichever application has the focus. Ends with the dragged area
// (at least 4 × 4 points, within the screen the drag began on) or with `cancelled` when
// Escape is pressed. The application model owns one for the whole run. Main thread only.
class ScreenSelectionController final : public QObject, public ScreenSelecting {
    Q_OBJECT

public:
    // The layers must outlive the controller.
    ScreenSelectionController(ScreenSelectionGestureCapturing& escapeCapture, ScreenGrabbing& screens,
                              WindowPixelPlacing& windowPlacing, QObject* parent = nullptr);
    ~ScreenSelectionController() override;

    void begin(const ScreenSelectionPresentation& presentation, Completion completion) override;
    void tearDownSelection() override;

    // How long the windows below one of the program's own windows that just went away
    // are given to repaint before the screens are frozen: without a compositor they
    // would otherwise still show the program's window.
    static constexpr std::chrono::milliseconds repaintSettleTime{120};

    // The views of the selection that is up, one per display in the displays' order.
    QList<ScreenSelectionView*> views() const;
    bool isSelecting() const { return static_cast<bool>(m_completion); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(const ScreenSelectionPresentation& presentation);
    void finish(const Outcome& outcome);
    void mouse(ScreenSelectionView::MouseAction action, qsizetype viewIndex, const QPointF& position);
    void placeCrosshairs();
    void grabPointer(int attemptsRemaining);

    ScreenSelectionGestureCapturing& m_escapeCapture;
    ScreenGrabbing& m_screens;
    WindowPixelPlacing& m_windowPlacing;
    std::shared_ptr<FrozenScreens> m_frozen;
    QList<QPointer<ScreenSelectionView>> m_views;
    QList<CaptureDisplay> m_displays;
    // The view the pointer is grabbed for, and the one the current drag began on.
    QPointer<ScreenSelectionView> m_keyView;
    QPointer<ScreenSelectionView> m_dragView;
    QTimer m_crosshairTimer;
    Completion m_completion;
    // Renewed by every begin and teardown: a presentation still waiting for the screens
    // to settle opens only while it is current.
    quint64 m_generation = 0;
    std::chrono::steady_clock::time_point m_lastWindowHidden;
};

} // namespace corvalo
