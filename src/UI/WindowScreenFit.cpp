#include "UI/WindowScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace corvalo {

namespace {

// The window manager adds its decorations a moment after a window is first shown; the
// fit is checked again once they are known.
constexpr int decorationsSettleMilliseconds = 250;

// The screen a frame opens on: the one holding its centre, else the one it overlaps most,
// else the window's own.
QScreen* screenOf(const QRect& frame, QScreen* fallback) {
    if (QScreen* holding = QGuiApplication::screenAt(frame.center())) {
        return holding;
    }
    QScreen* best = fallback;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

QMargins decorationsOf(const QWidget* window) {
    return window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
}

} // namespace

WindowScreenFit::WindowScreenFit(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

WindowScreenFit::~WindowScreenFit() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

QRect WindowScreenFit::fittedFrame(const QRect& frame, const QMargins& decorations, const QSize& minimum,
                                   const QSize& maximum, const QRect& available) {
    if (available.isEmpty()) {
        return frame;
    }
    const QSize extra(decorations.left() + decorations.right(), decorations.top() + decorations.bottom());
    const QSize window = frame.size() - extra;
    // A window larger than the area shrinks to it, never below its minimum nor above its maximum.
    const QSize room = available.size() - extra;
    const QSize fitted(std::min(window.width(), std::clamp(room.width(), minimum.width(),
                                                           std::max(minimum.width(), maximum.width()))),
                       std::min(window.height(), std::clamp(room.height(), minimum.height(),
                                                            std::max(minimum.height(), maximum.height()))));
    QRect result(frame.topLeft(), fitted + extra);
    // Onto the area; one still larger than it keeps its top-left corner (the title bar) on it.
    result.moveLeft(
        std::max(available.left(), std::min(result.left(), available.right() + 1 - result.width())));
    result.moveTop(
        std::max(available.top(), std::min(result.top(), available.bottom() + 1 - result.height())));
    return result;
}

bool WindowScreenFit::isFitted(const QWidget* window) {
    if (window == nullptr || !window->isWindow()) {
        return false;
    }
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen) {
        return false;
    }
    return !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void WindowScreenFit::fit(QWidget* window) {
    if (!isFitted(window) || window->isFullScreen() || window->isMaximized()) {
        return;
    }
    const QMargins decorations = decorationsOf(window);
    // The frame as it will be: before the first show Qt knows no decorations yet.
    const QRect frame = window->geometry().marginsAdded(decorations);
    QScreen* screen = screenOf(frame, window->screen());
    if (screen == nullptr) {
        return;
    }
    const QRect fitted = fittedFrame(frame, decorations, window->minimumSize(), window->maximumSize(),
                                     screen->availableGeometry());
    if (fitted == frame) {
        return;
    }
    const QSize size = fitted.marginsRemoved(decorations).size();
    if (size != window->size()) {
        window->resize(size);
    }
    // A window's position is that of its frame.
    window->move(fitted.topLeft());
}

bool WindowScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) {
        return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    if (!isFitted(window)) {
        return false;
    }
    fit(window);
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        QTimer::singleShot(decorationsSettleMilliseconds, window,
                           [window = QPointer<QWidget>(window), before = decorationsOf(window)] {
                               if (window && window->isVisible() && decorationsOf(window) != before) {
                                   fit(window);
                               }
                           });
    }
    return false;
}

} // namespace corvalo
