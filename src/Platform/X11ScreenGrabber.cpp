#include "Platform/X11ScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace corvalo {

namespace {

// The primary screen first, then the others in Qt's order.
QList<QScreen*> orderedScreens() {
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr && !screens.isEmpty()) {
        screens.removeOne(primary);
        screens.prepend(primary);
    }
    return screens;
}

} // namespace

QList<CaptureDisplay> X11ScreenGrabber::displays() const {
    QList<CaptureDisplay> displays;
    quint32 identifier = 0;
    for (const QScreen* screen : orderedScreens()) {
        displays.append({identifier++, screen->geometry(), screen->devicePixelRatio()});
    }
    return displays;
}

QImage X11ScreenGrabber::grab(qsizetype displayIndex, const QRect& localRect) {
    const QList<QScreen*> screens = orderedScreens();
    if (displayIndex < 0 || displayIndex >= screens.size() || localRect.isEmpty()) {
        return {};
    }
    QScreen* screen = screens.at(displayIndex);
    const QRect whole(QPoint(0, 0), screen->geometry().size());
    // Window 0 is the root window; the rectangle is relative to the screen.
    const QPixmap pixmap = localRect == whole ? screen->grabWindow(0)
                                              : screen->grabWindow(0, localRect.x(), localRect.y(),
                                                                   localRect.width(), localRect.height());
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace corvalo
