#include "UI/Palette/PopoverOverlay.h"

#include "UI/SemanticColors.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace corvalo {

namespace {

// The surface with its arrow, as one outline.
QPainterPath outline(const QRectF& surface, qreal arrowX) {
    QPainterPath path;
    path.addRoundedRect(surface, PopoverOverlay::cornerRadius, PopoverOverlay::cornerRadius);
    QPainterPath arrow;
    arrow.moveTo(arrowX - PopoverOverlay::arrowHalfWidth, surface.top() + 1);
    arrow.lineTo(arrowX, surface.top() - PopoverOverlay::arrowHeight);
    arrow.lineTo(arrowX + PopoverOverlay::arrowHalfWidth, surface.top() + 1);
    arrow.closeSubpath();
    return path.united(arrow);
}

} // namespace

PopoverOverlay::PopoverOverlay(QWidget* parent) : QWidget(parent), m_surface(new QWidget(this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    m_surface->move(shadowMargin, shadowMargin + arrowHeight);
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

PopoverOverlay::~PopoverOverlay() {
    qApp->removeEventFilter(this);
}

void PopoverOverlay::setAnchor(QWidget* anchor) {
    if (m_anchor != nullptr) {
        m_anchor->removeEventFilter(this);
    }
    m_anchor = anchor;
    if (anchor != nullptr) {
        anchor->installEventFilter(this);
    }
    place();
}

void PopoverOverlay::setSurfaceSize(const QSize& size) {
    m_surface->resize(size);
    resize(size.width() + 2 * shadowMargin, size.height() + 2 * shadowMargin + arrowHeight);
    place();
}

int PopoverOverlay::availableSurfaceHeight() const {
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return QWIDGETSIZE_MAX;
    }
    int top = 0;
    if (m_anchor != nullptr) {
        top = m_anchor->mapTo(parent, QPoint(0, m_anchor->height())).y();
    }
    return std::max(0, parent->height() - top - arrowHeight - edgeMargin);
}

std::optional<qreal> PopoverOverlay::visibleScreenHeight() const {
    if (const QScreen* screen = this->screen()) {
        return screen->availableGeometry().height();
    }
    return std::nullopt;
}

void PopoverOverlay::place() {
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    const int surfaceWidth = m_surface->width();
    QPoint tip(parent->width() / 2, 0);
    if (m_anchor != nullptr) {
        tip = m_anchor->mapTo(parent, QPoint(m_anchor->width() / 2, m_anchor->height()));
    }
    const int maximumLeft = std::max(edgeMargin, parent->width() - edgeMargin - surfaceWidth);
    const int surfaceLeft = std::clamp(tip.x() - surfaceWidth / 2, edgeMargin, maximumLeft);
    move(surfaceLeft - shadowMargin, tip.y() - shadowMargin);
    // The arrow stays clear of the rounded corners.
    const int inset = int(cornerRadius) + arrowHalfWidth;
    m_arrowX = shadowMargin + std::clamp(tip.x() - surfaceLeft, inset, std::max(inset, surfaceWidth - inset));
    update();
}

void PopoverOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(m_surface->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = outline(surface, m_arrowX);

    // A soft shadow: the outline spread out in a few faint layers, a little lower.
    const QColor shadow(0, 0, 0);
    for (int step = shadowMargin; step > 0; step -= 2) {
        const qreal spread = step;
        QPainterPath layer =
            outline(surface.adjusted(-spread / 2, -spread / 3, spread / 2, spread), m_arrowX);
        painter.fillPath(layer, SemanticColors::withAlpha(shadow, 0.012 * (shadowMargin - step + 2) / 2));
    }

    const QColor window = palette().color(QPalette::Window);
    painter.fillPath(shape, SemanticColors::withAlpha(window, 0.97));
    painter.setPen(QPen(SemanticColors::withAlpha(palette().color(QPalette::WindowText), 0.14), 1));
    painter.drawPath(shape);
}

void PopoverOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    raise();
    place();
    qApp->installEventFilter(this);
}

void PopoverOverlay::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool PopoverOverlay::isOutsidePress(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
        return false;
    }
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != window()) {
        return false;
    }
    if (target == this || isAncestorOf(target)) {
        // Only the shadow around the surface counts as outside.
        const QPoint point = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return !m_surface->geometry().contains(point);
    }
    return m_anchor == nullptr || (target != m_anchor && !m_anchor->isAncestorOf(target));
}

bool PopoverOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() || watched == m_anchor) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            place();
        }
        return false;
    }
    if (isOutsidePress(watched, event)) {
        // A press that nobody takes travels up the parents: ask once per press.
        const quint64 timestamp = static_cast<QMouseEvent*>(event)->timestamp();
        if (timestamp != m_lastOutsidePress) {
            m_lastOutsidePress = timestamp;
            Q_EMIT dismissRequested();
        }
    }
    return false;
}

} // namespace corvalo
