#include "UI/WindowScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The window manager's frames, while an instance that knows them lives.
WindowFrameExtents* frameExtents = nullptr;
ScreenReservedArea* reservedArea = nullptr;

// The room, in the X server's pixels, left for the frame of a window manager that has not
// told it: as much as the title bars and borders of the usual window managers take.
constexpr QMargins untoldFrameRoom(8, 40, 8, 8);

// Where a window whose content scrolls keeps its usual limits.
constexpr char usualMinimumProperty[] = "corvalo.usualMinimumSize";
constexpr char usualMaximumProperty[] = "corvalo.usualMaximumSize";
// The room for the frame the window was last fitted with.
constexpr char fittedDecorationsProperty[] = "corvalo.fittedDecorations";
// Where the program last put a window on screen back (its own top-left corner, in the X
// server's pixels) while the window manager has not yet shown it wholly on its screen, and
// how often it was put back since it was shown.
constexpr char askedPlaceProperty[] = "corvalo.askedPlace";
constexpr char putBackCountProperty[] = "corvalo.putBackCount";

// A window whose frame lands off its screen is put back at most this often per show: a
// window manager that keeps putting it off is not fought.
constexpr int putBacksPerShow = 3;

// Set while the program itself sets a window's geometry: Qt reports the asked geometry
// at once, before the window manager has placed the window.
bool placingWindow = false;

void setGeometryOf(QWidget* window, const QRect& geometry) {
    // Asked for in the program's own coordinates: where the window manager puts it teaches
    // nothing of the place asked for in pixels.
    window->setProperty(askedPlaceProperty, QVariant());
    const bool wasPlacing = std::exchange(placingWindow, true);
    window->setGeometry(geometry);
    placingWindow = wasPlacing;
}

void applyLimits(QWidget* window, const WindowScreenFit::SizeLimits& limits) {
    if (window->minimumSize() == limits.minimum && window->maximumSize() == limits.maximum) {
        return;
    }
    // In this order the minimum never exceeds the maximum on the way; the window ends up
    // between the two.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(limits.maximum);
    window->setMinimumSize(limits.minimum);
}

} // namespace

QRect WindowScreenFit::availableArea(const QScreen* screen) {
    const qreal scale = screen->devicePixelRatio();
    QRect area = screen->availableGeometry();
    if (reservedArea != nullptr && area == screen->geometry()) {
        // No work area told (awesome), yet the window manager keeps windows off its bars:
        // their room is taken off in the server's pixels, whole points kept. Qt keeps a
        // screen's corner where the server has it and scales what lies within the screen.
        const QPoint origin = area.topLeft();
        const QRect free = reservedArea->unreservedPartOf(QRect(origin, area.size() * scale));
        const QPoint topLeft = origin + QPoint(int(std::ceil((free.left() - origin.x()) / scale - 1e-9)),
                                               int(std::ceil((free.top() - origin.y()) / scale - 1e-9)));
        const QPoint end = origin + QPoint(int(std::floor((free.right() + 1 - origin.x()) / scale + 1e-9)),
                                           int(std::floor((free.bottom() + 1 - origin.y()) / scale + 1e-9)));
        area = QRect(topLeft, end - QPoint(1, 1));
    }
    if (scale == std::floor(scale)) {
        return area;
    }
    // Qt rounds the screen's pixels to the nearest point: 1024 pixels at scale 1.5 are 683
    // points, and a window as wide 1025 pixels. The points of the fewest pixels the
    // rounding allows, rounded down, always fit.
    const auto fitting = [scale](int points) {
        const int pixels = int(std::ceil((points - 0.5) * scale - 1e-9));
        return int(std::floor(pixels / scale + 1e-9));
    };
    return QRect(area.topLeft(), QSize(fitting(area.width()), fitting(area.height())));
}

WindowScreenFit::WindowScreenFit(QObject* parent, std::unique_ptr<WindowFrameExtents> frames,
                                 std::unique_ptr<ScreenReservedArea> reserved)
    : QObject(parent), m_frames(std::move(frames)), m_reserved(std::move(reserved)) {
    frameExtents = m_frames.get();
    reservedArea = m_reserved.get();
    qApp->installEventFilter(this);
}

WindowScreenFit::~WindowScreenFit() {
    frameExtents = nullptr;
    reservedArea = nullptr;
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

QMargins WindowScreenFit::decorationsOf(QWidget* window) {
    QWindow* handle = window->windowHandle();
    const qreal scale = window->devicePixelRatioF();
    const auto points = [scale](int value) { return int(std::ceil(value / scale - 1e-9)); };
    // Once the window manager has framed a window on screen, the X server tells its frame,
    // in pixels that are rounded up to whole points here (Qt rounds them to the nearest).
    // Some window managers (twm) frame a frameless window too.
    if (handle != nullptr && handle->isVisible() && frameExtents != nullptr) {
        if (const auto landing = frameExtents->landing(window->winId());
            landing && landing->frame != landing->window) {
            return QMargins(points(landing->window.left() - landing->frame.left()),
                            points(landing->window.top() - landing->frame.top()),
                            points(landing->frame.right() - landing->window.right()),
                            points(landing->frame.bottom() - landing->window.bottom()));
        }
    }
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return {};
    }
    // Else, once the window manager has framed a window on screen, Qt knows its frame.
    if (handle != nullptr && handle->isVisible()) {
        if (const QMargins framed = handle->frameMargins(); !framed.isNull()) {
            return framed;
        }
    }
    // Before, the frame the window manager said it draws around the program's windows,
    // rounded up to whole points: the room left for it is never less than it. One that has
    // not told it yet (fluxbox tells it only by framing a window) gets the room of a usual
    // title bar and border, so that the window opens on its screen all the same.
    if (frameExtents != nullptr) {
        const QMargins pixels = frameExtents->nativeExtents().value_or(untoldFrameRoom);
        return QMargins(points(pixels.left()), points(pixels.top()), points(pixels.right()),
                        points(pixels.bottom()));
    }
    return handle != nullptr ? handle->frameMargins() : QMargins();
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

WindowScreenFit::SizeLimits WindowScreenFit::limitsOn(const SizeLimits& usual, const QMargins& decorations,
                                                      const QRect& available, qreal scale) {
    if (available.isEmpty()) {
        return usual;
    }
    const int step = resizeStepInPixels(scale);
    const auto inWholeSteps = [scale, step](int points) {
        while (points > 0 && qRound(points * scale) % step != 0) {
            --points;
        }
        return points;
    };
    const QSize room(inWholeSteps(available.width() - decorations.left() - decorations.right()),
                     inWholeSteps(available.height() - decorations.top() - decorations.bottom()));
    const auto fitted = [](int minimum, int maximum, int room) {
        const int fittedMinimum = std::max(0, std::min(minimum, room));
        // A fixed size shrinks with its minimum.
        return std::pair{fittedMinimum,
                         maximum == minimum ? fittedMinimum : std::max(maximum, fittedMinimum)};
    };
    const auto [minimumWidth, maximumWidth] =
        fitted(usual.minimum.width(), usual.maximum.width(), room.width());
    const auto [minimumHeight, maximumHeight] =
        fitted(usual.minimum.height(), usual.maximum.height(), room.height());
    return {QSize(minimumWidth, minimumHeight), QSize(maximumWidth, maximumHeight)};
}

void WindowScreenFit::setUsualSizeLimits(QWidget* window, const SizeLimits& usual) {
    window->setProperty(usualMinimumProperty, usual.minimum);
    window->setProperty(usualMaximumProperty, usual.maximum);
    if (window->isVisible()) {
        fit(window);
    } else {
        // Fitted to its screen when it is shown.
        applyLimits(window, usual);
    }
}

std::optional<WindowScreenFit::SizeLimits> WindowScreenFit::usualSizeLimits(const QWidget* window) {
    const QVariant minimum = window->property(usualMinimumProperty);
    const QVariant maximum = window->property(usualMaximumProperty);
    if (!minimum.isValid() || !maximum.isValid()) {
        return std::nullopt;
    }
    return SizeLimits{minimum.toSize(), maximum.toSize()};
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
    if (!isFitted(window) || window->isFullScreen()) {
        return;
    }
    // The frame as it will be: before the first show Qt knows no decorations yet.
    const QRect frame = window->isMaximized() ? window->frameGeometry()
                                              : window->geometry().marginsAdded(decorationsOf(window));
    if (QScreen* screen = screenOf(frame, window->screen())) {
        fitInto(window, availableArea(screen));
    }
}

void WindowScreenFit::fitInto(QWidget* window, const QRect& available) {
    if (!isFitted(window) || window->isFullScreen()) {
        return;
    }
    if (window->isMaximized()) {
        // The program maximizes no window; a window manager does, one as large as the
        // screen (xfwm4), and may then leave its frame past the screen's edge. Such a
        // window is put back and fitted; one that lies on the screen stays maximized.
        if (available.isEmpty() || available.contains(window->frameGeometry())) {
            return;
        }
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    }
    const QMargins decorations = decorationsOf(window);
    window->setProperty(fittedDecorationsProperty, QVariant::fromValue(decorations));
    if (const std::optional<SizeLimits> usual = usualSizeLimits(window)) {
        const SizeLimits limits = limitsOn(*usual, decorations, available, window->devicePixelRatioF());
        // A raised minimum grows the window where it stands: it first moves to where it
        // will stand at that size, so that it never passes the screen's edge on the way.
        const QRect grown(window->geometry().topLeft(), window->size().expandedTo(limits.minimum));
        const QRect place = fittedFrame(grown.marginsAdded(decorations), decorations, limits.minimum,
                                        limits.maximum, available);
        if (grown.size() != window->size()) {
            setGeometryOf(window, QRect(place.marginsRemoved(decorations).topLeft(), window->size()));
        }
        applyLimits(window, limits);
    }
    const QRect frame = window->geometry().marginsAdded(decorations);
    const QRect fitted =
        fittedFrame(frame, decorations, window->minimumSize(), window->maximumSize(), available);
    if (fitted == frame) {
        return;
    }
    setGeometryOf(window, fitted.marginsRemoved(decorations));
}

void WindowScreenFit::centreInto(QWidget* window, const QRect& available) {
    if (!isFitted(window) || window->isFullScreen() || window->isMaximized()) {
        return;
    }
    fitInto(window, available);
    const QSize frame = window->size().grownBy(decorationsOf(window));
    // One larger than the area keeps its top-left corner, the title bar, on it.
    moveFrameTo(window, QPoint(available.left() + std::max(0, (available.width() - frame.width()) / 2),
                               available.top() + std::max(0, (available.height() - frame.height()) / 2)));
}

void WindowScreenFit::moveFrameTo(QWidget* window, const QPoint& frameOrigin) {
    // Placed by its own geometry, the frame's room counted here: a position given with
    // move() is turned into the window's own by the frame Qt knows, and Qt knows none
    // before the window manager has framed the window.
    const QMargins decorations = decorationsOf(window);
    setGeometryOf(window, QRect(frameOrigin + QPoint(decorations.left(), decorations.top()), window->size()));
}

bool WindowScreenFit::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    QWidget* window = nullptr;
    if (type == QEvent::Expose && watched->isWindowType()) {
        // Mapped (or uncovered): where it landed is judged, also when the window manager
        // put it where Qt asked and Qt therefore reports no move.
        auto* handle = static_cast<QWindow*>(watched);
        window = handle->isExposed() ? QWidget::find(handle->winId()) : nullptr;
    } else if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
                type == QEvent::WindowStateChange) &&
               watched->isWidgetType()) {
        window = static_cast<QWidget*>(watched);
    }
    if (window == nullptr || !isFitted(window) || placingWindow) {
        return false;
    }
    if (type == QEvent::Show) {
        shown(window);
    } else if (window->isVisible()) {
        placedByTheWindowManager(window);
    }
    return false;
}

void WindowScreenFit::shown(QWidget* window) {
    if (QWindow* handle = window->windowHandle()) {
        // Qt gives the window manager the size increment of one point in pixels at a scale
        // other than 1, and with it a base size of the default -1 × -1 in pixels: a
        // negative base the window manager may count sizes from (fluxbox grows the window
        // to 65534 pixels). Sizes count from nothing.
        handle->setBaseSize(QSize(0, 0));
    }
    fit(window);
    window->setProperty(putBackCountProperty, 0);
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        QTimer::singleShot(decorationsSettleMilliseconds, window,
                           [window = QPointer<QWidget>(window), before = decorationsOf(window)] {
                               if (window && window->isVisible() && decorationsOf(window) != before) {
                                   fit(window);
                               }
                           });
    }
}

void WindowScreenFit::placedByTheWindowManager(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) {
        return;
    }
    const QMargins framed = handle->frameMargins();
    // Learnt from a framed window as the program's usual ones are: the border a manager
    // (awesome) draws round a frameless panel or a tool window has no title bar, and taken
    // for the frame of the next settings window it left that window's title bar past the
    // screen's edge.
    const Qt::WindowType type = window->windowType();
    if (m_frames && !framed.isNull() && (type == Qt::Window || type == Qt::Dialog) &&
        !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const qreal scale = window->devicePixelRatioF();
        m_frames->noteFramedWindow(QMargins(qRound(framed.left() * scale), qRound(framed.top() * scale),
                                            qRound(framed.right() * scale), qRound(framed.bottom() * scale)));
    }
    // Fitted again when the window manager framed it otherwise than the fit counted (a
    // first window under one that tells no frame, or one that started or changed since),
    // and whenever it made the window larger than its screen or maximized it.
    const QVariant fittedWith = window->property(fittedDecorationsProperty);
    const QRect frame = window->frameGeometry();
    QScreen* screen = screenOf(frame, window->screen());
    const QRect available = screen != nullptr ? availableArea(screen) : QRect();
    const bool tooLarge =
        !available.isEmpty() && (frame.width() > available.width() || frame.height() > available.height());
    if (!fittedWith.isValid() || fittedWith.value<QMargins>() != decorationsOf(window) || tooLarge ||
        (window->isMaximized() && !available.contains(frame))) {
        fit(window);
        return;
    }
    if (screen != nullptr) {
        checkLanding(window, *screen, available);
    }
}

std::optional<QPoint> WindowScreenFit::putBackPlace(const WindowFrameExtents::Landing& landing,
                                                    const QRect& available,
                                                    const std::optional<QPoint>& asked) {
    if (available.isEmpty() || available.contains(landing.frame)) {
        return std::nullopt;
    }
    const QMargins decorations(
        landing.window.left() - landing.frame.left(), landing.window.top() - landing.frame.top(),
        landing.frame.right() - landing.window.right(), landing.frame.bottom() - landing.window.bottom());
    const QSize size = landing.window.size();
    const QPoint wanted =
        fittedFrame(landing.frame, decorations, size, size, available).marginsRemoved(decorations).topLeft();
    // A window manager that put the window elsewhere than it was asked to be (the frame
    // where the window was asked to be) moves it by as much again.
    return asked ? *asked + (wanted - landing.window.topLeft()) : wanted;
}

void WindowScreenFit::checkLanding(QWidget* window, const QScreen& screen, const QRect& available) {
    const std::optional<WindowFrameExtents::Landing> landing =
        m_frames ? m_frames->landing(window->winId()) : std::nullopt;
    if (!landing) {
        return;
    }
    // The area in the X server's pixels: Qt keeps a screen's corner where the server has it
    // and scales what lies within the screen.
    const QPoint origin = screen.geometry().topLeft();
    const qreal scale = screen.devicePixelRatio();
    const QRect availablePixels(origin + (available.topLeft() - origin) * scale, available.size() * scale);
    const QVariant asked = window->property(askedPlaceProperty);
    const std::optional<QPoint> place = putBackPlace(
        *landing, availablePixels, asked.isValid() ? std::optional(asked.toPoint()) : std::nullopt);
    if (!place) {
        // Placed as the program wanted: a later move is the window manager's or the user's.
        window->setProperty(askedPlaceProperty, QVariant());
        return;
    }
    const int putBacks = window->property(putBackCountProperty).toInt();
    if (putBacks >= putBacksPerShow || window->isFullScreen() || window->isMaximized()) {
        return;
    }
    window->setProperty(putBackCountProperty, putBacks + 1);
    const QSize excess = (landing->frame.size() - availablePixels.size()).expandedTo(QSize(0, 0));
    if (excess.width() > 0 || excess.height() > 0) {
        // Larger than the area by its frame: shrunk (to its minimum at most), then moved
        // once it has landed at its new size.
        const auto points = [scale](int pixels) { return int(std::ceil(pixels / scale - 1e-9)); };
        const QSize smaller = (window->size() - QSize(points(excess.width()), points(excess.height())))
                                  .expandedTo(window->minimumSize());
        if (smaller != window->size()) {
            setGeometryOf(window, QRect(window->geometry().topLeft(), smaller));
            return;
        }
    }
    window->setProperty(askedPlaceProperty, *place);
    m_frames->moveWindowTo(window->winId(), *place);
}

} // namespace corvalo
