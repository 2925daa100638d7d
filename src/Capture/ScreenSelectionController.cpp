#include "Capture/ScreenSelectionController.h"

#include "Capture/CaptureGeometry.h"
#include "Capture/CaptureLog.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWindow>

namespace corvalo {

namespace {

// How long the pointer grab is retried while the overlay's window is being mapped.
constexpr int pointerGrabAttempts = 50;
constexpr std::chrono::milliseconds pointerGrabRetryInterval{10};

} // namespace

ScreenSelectionController::ScreenSelectionController(ScreenSelectionGestureCapturing& escapeCapture,
                                                     ScreenGrabbing& screens,
                                                     WindowPixelPlacing& windowPlacing, QObject* parent)
    : QObject(parent), m_escapeCapture(escapeCapture), m_screens(screens), m_windowPlacing(windowPlacing) {
    // The crosshair follows the pointer across every screen 60 times a second.
    m_crosshairTimer.setInterval(std::chrono::milliseconds(1000 / 60));
    connect(&m_crosshairTimer, &QTimer::timeout, this, &ScreenSelectionController::placeCrosshairs);
    QCoreApplication::instance()->installEventFilter(this);
}

bool ScreenSelectionController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() &&
        qobject_cast<ScreenSelectionView*>(watched) == nullptr) {
        m_lastWindowHidden = std::chrono::steady_clock::now();
    }
    return false;
}

ScreenSelectionController::~ScreenSelectionController() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    tearDownSelection();
}

QList<ScreenSelectionView*> ScreenSelectionController::views() const {
    QList<ScreenSelectionView*> views;
    for (const QPointer<ScreenSelectionView>& view : m_views) {
        if (view) {
            views.append(view);
        }
    }
    return views;
}

void ScreenSelectionController::begin(const ScreenSelectionPresentation& presentation,
                                      Completion completion) {
    tearDownSelection();
    m_completion = std::move(completion);
    const auto sinceHidden = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_lastWindowHidden);
    if (sinceHidden >= repaintSettleTime) {
        present(presentation);
        return;
    }
    QTimer::singleShot(repaintSettleTime - sinceHidden, this,
                       [this, presentation, generation = m_generation] {
                           if (generation == m_generation && isSelecting()) {
                               present(presentation);
                           }
                       });
}

void ScreenSelectionController::present(const ScreenSelectionPresentation& presentation) {
    m_frozen = FrozenScreens::take(m_screens);

    const QList<CaptureDisplay> displays = m_frozen->displays();
    const QPoint pointer = QCursor::pos();
    for (qsizetype index = 0; index < displays.size(); ++index) {
        const CaptureDisplay& display = displays.at(index);
        auto* view = new ScreenSelectionView(m_frozen->image(index), display.scale, display.frame.size());
        view->setInstruction(presentation.instruction);
        if (presentation.highlightedFrame) {
            const QRect onScreen = presentation.highlightedFrame->intersected(display.frame);
            view->setHighlightedRect(
                onScreen.isEmpty() ? std::nullopt
                                   : std::optional<QRectF>(onScreen.translated(-display.frame.topLeft())));
        }
        view->setHighlightedLabel(presentation.highlightedLabel);
        view->onMouse = [this, index](ScreenSelectionView::MouseAction action, const QPointF& position) {
            mouse(action, index, position);
        };
        view->onEscape = [this] { finish(ScreenCaptureError::cancelled); };
        view->setGeometry(display.frame);
        view->show();
        // Qt sizes the window in whole points, which at a fractional scale may end a pixel
        // past the screen or short of it.
        m_windowPlacing.place(view->winId(), QRect(display.frame.topLeft(), displayPixelSize(display)));
        view->raise();
        m_views.append(view);
        m_displays.append(display);
        if (!m_keyView && display.frame.contains(pointer)) {
            m_keyView = view;
        }
    }
    if (!m_keyView && !m_views.isEmpty()) {
        m_keyView = m_views.first();
    }
    placeCrosshairs();
    m_crosshairTimer.start();
    if (m_keyView) {
        grabPointer(pointerGrabAttempts);
    }

    const bool escapeTaken = m_escapeCapture.start([this] { finish(ScreenCaptureError::cancelled); });
    if (!escapeTaken) {
        qCWarning(captureLog,
                  "Escape could not be taken from the desktop; it works while the overlay has the keyboard");
        if (m_keyView) {
            m_keyView->activateWindow();
        }
    }
}

void ScreenSelectionController::grabPointer(int attemptsRemaining) {
    QPointer<ScreenSelectionView> view = m_keyView;
    if (!view || !isSelecting()) {
        return;
    }
    QWindow* window = view->windowHandle();
    if (window != nullptr && window->isExposed() && window->setMouseGrabEnabled(true)) {
        return;
    }
    if (attemptsRemaining <= 1) {
        qCWarning(captureLog, "the pointer could not be grabbed for the selection overlay");
        return;
    }
    QTimer::singleShot(pointerGrabRetryInterval, this, [this, view, attemptsRemaining] {
        if (view && view == m_keyView) {
            grabPointer(attemptsRemaining - 1);
        }
    });
}

void ScreenSelectionController::placeCrosshairs() {
    const QPoint pointer = QCursor::pos();
    for (qsizetype index = 0; index < m_views.size(); ++index) {
        if (ScreenSelectionView* view = m_views.at(index)) {
            const QRect frame = m_displays.at(index).frame;
            view->setCrosshairPoint(
                frame.contains(pointer) ? std::optional<QPointF>(pointer - frame.topLeft()) : std::nullopt);
        }
    }
}

void ScreenSelectionController::mouse(ScreenSelectionView::MouseAction action, qsizetype viewIndex,
                                      const QPointF& position) {
    using MouseAction = ScreenSelectionView::MouseAction;
    // The view that received the event may not be the one under the pointer (the pointer
    // is grabbed for one view), nor the one the drag began on: the event is taken to the
    // desktop's pixels once, and from there into the right view's points.
    const QPointF pointed = desktopPixel(m_displays.at(viewIndex), position);
    const std::optional<qsizetype> pointedDisplay = displayIndexHolding(pointed, m_displays);
    const QPointF pixel =
        pointedDisplay ? reachingFarEdges(m_displays.at(*pointedDisplay), pointed) : pointed;
    if (action == MouseAction::press) {
        // A drag belongs to the screen it begins on.
        m_dragView = nullptr;
        ScreenSelectionView* view = pointedDisplay ? m_views.at(*pointedDisplay).data() : nullptr;
        if (view && view->drag().press(displayLocalPoint(m_displays.at(*pointedDisplay), pixel))) {
            m_dragView = view;
            view->update();
        }
        return;
    }
    ScreenSelectionView* view = m_dragView;
    if (view == nullptr) {
        return;
    }
    const CaptureDisplay& display = m_displays.at(m_views.indexOf(view));
    const QPointF local = displayLocalPoint(display, pixel);
    if (action == MouseAction::drag) {
        view->setCrosshairPoint(local);
        view->drag().move(local);
        view->update();
        return;
    }
    const std::optional<QRect> selection = view->drag().release(local);
    view->update();
    if (selection) {
        finish(ScreenSelectionResult{selection->translated(display.frame.topLeft()), m_frozen});
    }
}

void ScreenSelectionController::finish(const Outcome& outcome) {
    Completion completion = std::move(m_completion);
    tearDownSelection();
    if (completion) {
        QTimer::singleShot(0, this, [completion, outcome] { completion(outcome); });
    }
}

void ScreenSelectionController::tearDownSelection() {
    ++m_generation;
    m_crosshairTimer.stop();
    for (const QPointer<ScreenSelectionView>& view : m_views) {
        if (view) {
            view->drag().reset();
            if (QWindow* window = view->windowHandle()) {
                window->setMouseGrabEnabled(false);
            }
            view->hide();
            // Possibly inside one of its own event handlers: deleted once that returns.
            view->deleteLater();
        }
    }
    m_views.clear();
    m_displays.clear();
    m_keyView = nullptr;
    m_dragView = nullptr;
    m_frozen.reset();
    m_escapeCapture.stop();
    m_completion = nullptr;
}

} // namespace corvalo
