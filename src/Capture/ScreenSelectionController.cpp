#include "Capture/ScreenSelectionController.h"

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
                                                     ScreenGrabbing& screens, QObject* parent)
    : QObject(parent), m_escapeCapture(escapeCapture), m_screens(screens) {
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
        view->onMouse = [this](ScreenSelectionView::MouseAction action, const QPoint& position) {
            mouse(action, position);
        };
        view->onEscape = [this] { finish(ScreenCaptureError::cancelled); };
        view->setGeometry(display.frame);
        view->show();
        view->raise();
        m_views.append(view);
        m_frames.append(display.frame);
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
            const QRect frame = m_frames.at(index);
            view->setCrosshairPoint(
                frame.contains(pointer) ? std::optional<QPointF>(pointer - frame.topLeft()) : std::nullopt);
        }
    }
}

void ScreenSelectionController::mouse(ScreenSelectionView::MouseAction action, const QPoint& globalPosition) {
    using MouseAction = ScreenSelectionView::MouseAction;
    if (action == MouseAction::press) {
        // A drag belongs to the screen it begins on.
        m_dragView = nullptr;
        for (qsizetype index = 0; index < m_views.size(); ++index) {
            ScreenSelectionView* view = m_views.at(index);
            if (view && view->drag().press(QPointF(globalPosition - m_frames.at(index).topLeft()))) {
                m_dragView = view;
                view->update();
                break;
            }
        }
        return;
    }
    ScreenSelectionView* view = m_dragView;
    if (view == nullptr) {
        return;
    }
    const QRect frame = m_frames.at(m_views.indexOf(view));
    const QPointF local(globalPosition - frame.topLeft());
    if (action == MouseAction::drag) {
        view->setCrosshairPoint(local);
        view->drag().move(local);
        view->update();
        return;
    }
    const std::optional<QRect> selection = view->drag().release(local);
    view->update();
    if (selection) {
        finish(ScreenSelectionResult{selection->translated(frame.topLeft()), m_frozen});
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
    m_frames.clear();
    m_keyView = nullptr;
    m_dragView = nullptr;
    m_frozen.reset();
    m_escapeCapture.stop();
    m_completion = nullptr;
}

} // namespace corvalo
