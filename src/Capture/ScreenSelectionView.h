#pragma once

#include "Capture/ScreenSelectionDrag.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvalo {

// One screen of the selection overlay: a frameless window over the whole screen that
// shows the screen as it was when the selection opened, dimmed, with the instruction
// banner, the crosshair, an optional highlighted area and the drag's frame and size.
// Mouse events are handed to the controller, which says which view a drag belongs to.
// Main thread only.
class ScreenSelectionView final : public QWidget {
    Q_OBJECT

public:
    enum class MouseAction { press, drag, release };

    // `frozen`: the screen's pixels; `scale`: its pixels per point.
    ScreenSelectionView(const QImage& frozen, qreal scale, const QSize& size);

    // A mouse event at a position in this view's own points, unrounded, for the
    // controller. (The global position is of no use here: next to a screen of another
    // scale it is in that screen's points.)
    std::function<void(MouseAction action, const QPointF& position)> onMouse;
    // Escape pressed while this window has the keyboard.
    std::function<void()> onEscape;

    void setInstruction(const QString& instruction);
    void setHighlightedRect(const std::optional<QRectF>& rect);
    void setHighlightedLabel(const std::optional<QString>& label);
    void setTopSafeAreaInset(qreal inset);
    // Marks only the bands of the old and the new crosshair for redrawing.
    void setCrosshairPoint(const std::optional<QPointF>& point);

    const QString& instruction() const { return m_instruction; }
    const std::optional<QPointF>& crosshairPoint() const { return m_crosshairPoint; }
    ScreenSelectionDrag& drag() { return m_drag; }
    const ScreenSelectionDrag& drag() const { return m_drag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawHighlight(QPainter& painter, const QRectF& area) const;
    void drawSizeLabel(QPainter& painter, const QRectF& selection) const;
    void drawCrosshair(QPainter& painter, const QPointF& point) const;
    void drawModeBanner(QPainter& painter) const;
    QColor accentColor(qreal alpha) const;

    QImage m_frozen;
    QString m_instruction;
    std::optional<QRectF> m_highlightedRect;
    std::optional<QString> m_highlightedLabel;
    qreal m_topSafeAreaInset = 0;
    std::optional<QPointF> m_crosshairPoint;
    ScreenSelectionDrag m_drag;
};

} // namespace corvalo
