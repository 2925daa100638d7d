#pragma once

#include "Platform/ScreenReservedArea.h"
#include "Platform/WindowFrameExtents.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <memory>
#include <optional>

class QScreen;
class QWidget;

namespace corvalo {

// Keeps every window of the program wholly on the screen it opens on. X11 window managers
// place a window where it asks to be, also partly off the screen (a panel larger than a
// screen at scale 2, a frame remembered on a larger screen), so each window is fitted into
// its screen's available area when it is shown: moved onto it, and a resizable one shrunk
// to fit, down to its minimum size. A window that cannot fit even then keeps its top-left
// corner, and with it the title bar, on the screen. Menus, tooltips and windows the window
// manager does not place (the capture overlay covers whole screens) are left alone.
//
// A window whose content scrolls where the window is smaller than it gives up its usual
// size limits on a screen too small for them: its minimum, and the size of a window of
// fixed size, shrink to the room the screen leaves, and come back on a larger screen.
//
// Whatever was known in advance, a window is judged where it landed: after each move or
// resize the window manager makes, its frame as the X server reports it (Qt reads the
// frame extents, else the frame window around it) is put back onto the available area
// when any part of it is off, at most a few times per show.
//
// The room a window's frame takes is what Qt knows of it once the window manager has
// framed the window on screen; before that (when a window is placed to be shown) the
// frame the window manager said it draws around the program's windows, or, while it has
// not said, the room of a usual title bar and border. The fit is checked
// again whenever the window manager frames a window otherwise than the fit counted (it
// started after the window was shown, or tells no frame before it frames one), makes it
// larger than its screen, or maximizes it past the screen's edge: no window of the program
// is larger than its screen, whatever the window manager makes of its size hints.
class WindowScreenFit : public QObject {
    Q_OBJECT

public:
    // Fits the application's windows from now on, until it is destroyed; `frames`, when
    // given, tells the frames the window manager draws, and `reserved` the room bars keep
    // where the window manager tells no work area.
    explicit WindowScreenFit(QObject* parent = nullptr, std::unique_ptr<WindowFrameExtents> frames = {},
                             std::unique_ptr<ScreenReservedArea> reserved = {});
    ~WindowScreenFit() override;

    // The frame (the window with its decorations, which add `decorations` around it) as it
    // fits `available`: the window between `minimum` and `maximum` in size.
    static QRect fittedFrame(const QRect& frame, const QMargins& decorations, const QSize& minimum,
                             const QSize& maximum, const QRect& available);
    // A window's minimum and maximum size.
    struct SizeLimits {
        QSize minimum;
        QSize maximum;
        bool operator==(const SizeLimits&) const = default;
    };
    // The limits a window with the usual ones keeps in `available`, its decorations
    // (which add `decorations` around it) counted: a minimum larger than the room
    // shrinks to it, and a fixed size with it; a maximum stays. At `scale`, a room that
    // limits the window is whole resize steps in pixels (see resizeStepInPixels).
    static SizeLimits limitsOn(const SizeLimits& usual, const QMargins& decorations, const QRect& available,
                               qreal scale = 1);
    // The resize step Qt tells the window manager at `scale`: one point in whole pixels
    // (2 at 1.5). A manager that keeps to it (metacity) rounds a window of an odd number of
    // pixels up, past a room that fitted it.
    static int resizeStepInPixels(qreal scale) { return std::max(1, qRound(scale)); }

    // Marks the window as one whose content scrolls, with the size limits it keeps where
    // the screen has room for them. A window on screen is fitted to its screen again now;
    // a hidden one takes the usual limits until it is fitted.
    static void setUsualSizeLimits(QWidget* window, const SizeLimits& usual);
    static void setUsualSizeLimits(QWidget* window, const QSize& minimum, const QSize& maximum) {
        setUsualSizeLimits(window, SizeLimits{minimum, maximum});
    }
    // The usual limits of a window whose content scrolls; absent for any other window.
    static std::optional<SizeLimits> usualSizeLimits(const QWidget* window);

    // Moves and shrinks the window to fit its screen, now.
    static void fit(QWidget* window);
    // Moves and shrinks the window to fit the area (in the program's coordinates), now.
    static void fitInto(QWidget* window, const QRect& available);
    // Fits the window into the area and centres it, its frame included, on the area.
    static void centreInto(QWidget* window, const QRect& available);
    // Moves the window so that its frame's top-left corner is at the point, also before
    // the window is first shown.
    static void moveFrameTo(QWidget* window, const QPoint& frameOrigin);
    // The room the window's frame takes around it (none for a frameless window).
    static QMargins decorationsOf(QWidget* window);
    // The screen's available area in whole points whose pixels the screen has (at a
    // fractional scale rounded down).
    static QRect availableArea(const QScreen* screen);
    // Whether the window is one that is fitted.
    static bool isFitted(const QWidget* window);
    // Where to ask for a window (in the X server's pixels) that landed as `landing`, so that
    // its frame lies on `available`; nothing when it does. One whose frame is larger than
    // the area keeps its top-left corner on it. `asked`: where the program last asked for
    // the window, when it did since it landed wholly on the area.
    static std::optional<QPoint> putBackPlace(const WindowFrameExtents::Landing& landing,
                                              const QRect& available, const std::optional<QPoint>& asked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shown(QWidget* window);
    // The window manager has moved, sized, framed or maximized a window on screen.
    void placedByTheWindowManager(QWidget* window);
    // Moves (and shrinks) a window whose frame landed partly off the screen's available
    // area back onto it; a few times per show at most.
    void checkLanding(QWidget* window, const QScreen& screen, const QRect& available);

    std::unique_ptr<WindowFrameExtents> m_frames;
    std::unique_ptr<ScreenReservedArea> m_reserved;
};

} // namespace corvalo
