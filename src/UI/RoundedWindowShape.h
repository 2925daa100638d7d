#pragma once

#include <QObject>
#include <QPainterPath>
#include <QSize>

#include <functional>

class QWidget;

namespace corvalo {

// Shapes a frameless translucent window to the rounded card it draws when nothing
// composites the desktop: there, the window's transparent corners would show black, so
// the window is cut to the card with a mask (the X Shape extension) and keeps that cut
// through resizes. With a compositing manager the window stays whole and translucent.
class RoundedWindowShape final : public QObject {
    Q_OBJECT

public:
    // The card's outline for a window of the size.
    using Outline = std::function<QPainterPath(const QSize&)>;

    // Masks `window` to its card unless `composited`; clears the mask otherwise. The
    // shape lives as the window's child.
    static void apply(QWidget* window, Outline outline, bool composited);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RoundedWindowShape(QWidget* window, Outline outline);
    void update();

    QWidget* m_window;
    Outline m_outline;
};

} // namespace corvalo
