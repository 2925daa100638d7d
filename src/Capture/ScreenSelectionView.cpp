#include "Capture/ScreenSelectionView.h"

#include "Capture/SelectionOverlayLayout.h"
#include "UI/L10n.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvalo {

namespace {

QFont systemFont(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

ScreenSelectionView::ScreenSelectionView(const QImage& frozen, qreal scale, const QSize& size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      m_frozen(frozen), m_instruction(L10n::string(QStringLiteral("capture.selection_hint"),
                                                   QStringLiteral("Drag to select an area"))),
      m_drag(QRectF(QPointF(0, 0), QSizeF(size))) {
    m_frozen.setDevicePixelRatio(scale);
    setObjectName(QStringLiteral("corvalo.transient"));
    // The application the user works in keeps the keyboard: Escape comes through the
    // desktop-wide grab.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    resize(size);
}

void ScreenSelectionView::setInstruction(const QString& instruction) {
    m_instruction = instruction;
    update();
}

void ScreenSelectionView::setHighlightedRect(const std::optional<QRectF>& rect) {
    m_highlightedRect = rect;
    update();
}

void ScreenSelectionView::setHighlightedLabel(const std::optional<QString>& label) {
    m_highlightedLabel = label;
    update();
}

void ScreenSelectionView::setTopSafeAreaInset(qreal inset) {
    m_topSafeAreaInset = inset;
    update();
}

void ScreenSelectionView::setCrosshairPoint(const std::optional<QPointF>& point) {
    if (point == m_crosshairPoint) {
        return;
    }
    const QRectF bounds(rect());
    for (const std::optional<QPointF>& changed : {m_crosshairPoint, point}) {
        if (changed) {
            for (const QRectF& band : SelectionOverlayLayout::crosshairBands(*changed, bounds)) {
                update(band.toAlignedRect());
            }
        }
    }
    m_crosshairPoint = point;
}

// The view is its own window, so the position in the window is the view's own, and,
// unlike a widget's position(), it is not rounded to whole points: at scale 2 a pixel
// may lie half a point in.
void ScreenSelectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onMouse) {
        onMouse(MouseAction::press, event->scenePosition());
    }
}

void ScreenSelectionView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0 && onMouse) {
        onMouse(MouseAction::drag, event->scenePosition());
    }
}

void ScreenSelectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onMouse) {
        onMouse(MouseAction::release, event->scenePosition());
    }
}

void ScreenSelectionView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (onEscape) {
            onEscape();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

QColor ScreenSelectionView::accentColor(qreal alpha) const {
    QColor color = palette().color(QPalette::Active, QPalette::Highlight);
    color.setAlphaF(float(alpha));
    return color;
}

void ScreenSelectionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bounds(rect());
    if (m_frozen.isNull()) {
        painter.fillRect(bounds, Qt::black);
    } else {
        painter.drawImage(QPointF(0, 0), m_frozen);
    }

    // The selection shows the screen undimmed.
    const QRectF selection = m_drag.selectionRect();
    const bool selecting = m_drag.startPoint() && m_drag.currentPoint();
    QPainterPath dimmed;
    dimmed.addRect(bounds);
    if (selecting) {
        QPainterPath hole;
        hole.addRect(selection);
        dimmed = dimmed.subtracted(hole);
    }
    painter.fillPath(dimmed, QColor(0, 0, 0, qRound(255 * SelectionOverlayLayout::dimmingAlpha)));

    if (m_highlightedRect) {
        const QRectF area = m_highlightedRect->intersected(bounds);
        if (!area.isEmpty()) {
            drawHighlight(painter, area);
        }
    }
    if (selecting) {
        painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.95)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection.adjusted(0.5, 0.5, -0.5, -0.5));
        drawSizeLabel(painter, selection);
    }
    if (m_crosshairPoint) {
        drawCrosshair(painter, *m_crosshairPoint);
    }
    drawModeBanner(painter);
}

void ScreenSelectionView::drawHighlight(QPainter& painter, const QRectF& area) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(accentColor(1.0), 4);
    pen.setDashPattern({10.0 / 4, 6.0 / 4});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(3, 3, -3, -3), 10, 10);
    if (m_highlightedLabel && !m_highlightedLabel->isEmpty()) {
        const QFont font = systemFont(this->font(), 14, QFont::Bold);
        const QFontMetricsF metrics(font);
        const QSizeF textSize(metrics.horizontalAdvance(*m_highlightedLabel), metrics.height());
        const QRectF box = SelectionOverlayLayout::highlightCaptionBox(area, textSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColor(0.96));
        painter.drawRoundedRect(box, 8, 8);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // A window's title reads in its own direction, whatever the program's language.
        const int direction =
            m_highlightedLabel->isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        painter.drawText(QRectF(box.topLeft() + QPointF(12, 7), textSize),
                         int(Qt::AlignLeft | Qt::AlignTop) | direction, *m_highlightedLabel);
    }
    painter.restore();
}

void ScreenSelectionView::drawSizeLabel(QPainter& painter, const QRectF& selection) const {
    const QString text = SelectionOverlayLayout::sizeLabelText(selection);
    const QFont font = systemFont(this->font(), 11, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    const QPointF origin =
        SelectionOverlayLayout::sizeLabelOrigin(selection, textSize.height(), QRectF(rect()));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // "width × height" reads left to right in every language.
    painter.drawText(QRectF(origin, textSize), int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextForceLeftToRight,
                     text);
}

void ScreenSelectionView::drawCrosshair(QPainter& painter, const QPointF& point) const {
    const QRectF bounds(rect());
    const qreal y = SelectionOverlayLayout::crosshairLineCoordinate(point.y());
    const qreal x = SelectionOverlayLayout::crosshairLineCoordinate(point.x());
    QPainterPath path;
    path.moveTo(bounds.left(), y);
    path.lineTo(bounds.right() + 1, y);
    path.moveTo(x, bounds.top());
    path.lineTo(x, bounds.bottom() + 1);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.35)), 3));
    painter.drawPath(path);
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.9)), 1));
    painter.drawPath(path);
    painter.restore();
}

void ScreenSelectionView::drawModeBanner(QPainter& painter) const {
    const QFont font = systemFont(this->font(), 14, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(m_instruction), metrics.height());
    const QRectF banner = SelectionOverlayLayout::bannerRect(QRectF(rect()), textSize, m_topSafeAreaInset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentColor(0.95));
    painter.drawRoundedRect(banner, 10, 10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(banner.topLeft() + QPointF(14, 7), textSize), Qt::AlignLeft | Qt::AlignTop,
                     m_instruction);
    painter.restore();
}

} // namespace corvalo
