#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvalo {

// Keeps every window of the program wholly on the screen it opens on. X11 window managers
// place a window where it asks to be, also partly off the screen (a panel larger than a
// screen at scale 2, a frame remembered on a larger screen), so each window is fitted into
// its screen's available area when it is shown: moved onto it, and a resizable one shrunk
// to fit, down to its minimum size. A window that cannot fit even then keeps its top-left
// corner, and with it the title bar, on the screen. Menus, tooltips and windows the window
// manager does not place (the capture overlay covers whole screens) are left alone.
class WindowScreenFit : public QObject {
    Q_OBJECT

public:
    // Fits the application's windows from now on, until it is destroyed.
    explicit WindowScreenFit(QObject* parent = nullptr);
    ~WindowScreenFit() override;

    // The frame (the window with its decorations, which add `decorations` around it) as it
    // fits `available`: the window between `minimum` and `maximum` in size.
    static QRect fittedFrame(const QRect& frame, const QMargins& decorations, const QSize& minimum,
                             const QSize& maximum, const QRect& available);
    // Moves and shrinks the window to fit its screen, now.
    static void fit(QWidget* window);
    // Whether the window is one that is fitted.
    static bool isFitted(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace corvalo
