#include "UI/ImageEditor/AnnotationCanvasView.h"

#include "Capture/ImageAnnotationRenderer.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace corvalo {

namespace Logic = ImageAnnotationCanvasLogic;
namespace Geometry = ImageAnnotationGeometry;
using Handle = ImageAnnotationResizeHandle;

namespace {

bool sameAnnotations(const QList<ImageAnnotation>& a, const QList<ImageAnnotation>& b) {
    return a == b;
}

bool plainReturn(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

AnnotationCanvasView::AnnotationCanvasView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void AnnotationCanvasView::update(const QImage& source, const QList<ImageAnnotation>& annotations,
                                  const std::optional<QUuid>& selectedID, bool isEditable,
                                  const std::optional<ImageAnnotationColor>& penColor, double penLineWidth) {
    // A different image object, not merely different pixels; the first image is no change.
    const bool imageChanged = !m_source.isNull() && m_source.cacheKey() != source.cacheKey();
    if (m_strokePoints && !(isEditable && !imageChanged && sameAnnotations(annotations, m_annotations) &&
                            penColor == m_penColor && penLineWidth == m_penLineWidth)) {
        m_strokePoints.reset();
    }
    if (penColor != m_penColor) {
        m_drag.reset();
    }
    m_source = source;
    m_annotations = annotations;
    m_selectedID = selectedID;
    m_editable = isEditable;
    m_penColor = penColor;
    m_penLineWidth = penLineWidth;
    if (m_drag) {
        bool survives = isEditable && !imageChanged && m_selectedID == m_drag->id;
        if (survives) {
            const auto it = std::find_if(m_annotations.cbegin(), m_annotations.cend(),
                                         [&](const ImageAnnotation& a) { return a.id == m_drag->id; });
            survives = it != m_annotations.cend() && *it == m_drag->original;
        }
        if (!survives) {
            m_drag.reset();
        }
    }
    QWidget::update();
}

void AnnotationCanvasView::applyFocusRequest(int focusRequest) {
    if (m_lastFocusRequest && *m_lastFocusRequest != focusRequest) {
        setFocus(Qt::OtherFocusReason);
    }
    m_lastFocusRequest = focusRequest;
}

void AnnotationCanvasView::cancelGesture() {
    if (!gestureInProgress()) {
        return;
    }
    m_drag.reset();
    m_strokePoints.reset();
    QWidget::update();
}

QSizeF AnnotationCanvasView::imageSize() const {
    return m_source.isNull() ? QSizeF(0, 0) : QSizeF(m_source.width(), m_source.height());
}

QRectF AnnotationCanvasView::fittedRect() const {
    return Logic::fittedRect(imageSize(), QRectF(rect()));
}

QPointF AnnotationCanvasView::imagePoint(QPointF viewPoint, bool clamp) const {
    return Logic::imagePoint(viewPoint, fittedRect(), imageSize(), clamp);
}

QRectF AnnotationCanvasView::viewRect(const QRectF& imageRect) const {
    return Geometry::viewRect(imageRect, fittedRect(), imageSize());
}

const ImageAnnotation* AnnotationCanvasView::selectedAnnotation() const {
    if (!m_selectedID) {
        return nullptr;
    }
    for (const ImageAnnotation& annotation : m_annotations) {
        if (annotation.id == *m_selectedID) {
            return &annotation;
        }
    }
    return nullptr;
}

QList<ImageAnnotation> AnnotationCanvasView::displayedAnnotations() const {
    QList<ImageAnnotation> shown = m_annotations;
    if (m_drag) {
        for (ImageAnnotation& annotation : shown) {
            if (annotation.id == m_drag->id) {
                annotation = m_drag->preview;
                break;
            }
        }
    }
    if (m_strokePoints && m_penColor) {
        if (auto stroke = ImageAnnotation::pen(*m_strokePoints, *m_penColor, m_penLineWidth)) {
            shown.append(*stroke);
        }
    }
    return shown;
}

void AnnotationCanvasView::paintEvent(QPaintEvent*) {
    const QRectF fitted = fittedRect();
    if (m_source.isNull() || !(fitted.width() > 0)) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted, m_source);
    const QList<ImageAnnotation> shown = displayedAnnotations();
    painter.save();
    painter.setClipRect(fitted);
    painter.translate(fitted.topLeft());
    const qreal scale = fitted.width() / m_source.width();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ImageAnnotationRenderer::drawAnnotations(shown, painter);
    painter.restore();
    if (!m_penColor) {
        drawSelection(painter, shown);
    }
}

void AnnotationCanvasView::drawSelection(QPainter& painter, const QList<ImageAnnotation>& shown) const {
    if (!m_selectedID) {
        return;
    }
    const auto it = std::find_if(shown.cbegin(), shown.cend(),
                                 [&](const ImageAnnotation& a) { return a.id == *m_selectedID; });
    if (it == shown.cend()) {
        return;
    }
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor background = palette().color(QPalette::Window);
    const qreal half = Logic::handleSize / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto ends = Logic::connectorEnds(*it)) {
        if (!m_editable) {
            return;
        }
        painter.setPen(QPen(accent, 1));
        painter.setBrush(background);
        for (const QPointF& end : {ends->first, ends->second}) {
            const QPointF centre = Logic::viewPoint(end, fittedRect(), imageSize());
            painter.drawEllipse(centre, half, half);
        }
        return;
    }
    const QRectF r = viewRect(Logic::selectionBounds(*it));
    QPen dashed(accent, 1);
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    if (!m_editable) {
        return;
    }
    painter.setPen(QPen(accent, 1));
    painter.setBrush(background);
    for (Handle handle : Logic::resizeHandles(*it)) {
        const QPointF point = Geometry::handlePoint(handle, r);
        painter.drawRect(QRectF(point.x() - half, point.y() - half, Logic::handleSize, Logic::handleSize));
    }
}

void AnnotationCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        press(event, 1);
    }
}

void AnnotationCanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        press(event, 2);
    }
}

void AnnotationCanvasView::press(QMouseEvent* event, int clickCount) {
    const QPointF p = event->position();
    const QRectF fitted = fittedRect();
    const QSizeF size = imageSize();
    if (m_penColor) {
        const bool inside = p.x() >= fitted.left() && p.x() < fitted.right() && p.y() >= fitted.top() &&
                            p.y() < fitted.bottom();
        if (m_editable && inside && m_annotations.size() <= 99) {
            setFocus(Qt::MouseFocusReason);
            Q_EMIT selectRequested(std::nullopt);
            m_strokePoints = QList<QPointF>{imagePoint(p, true)};
            QWidget::update();
        }
        return;
    }
    const ImageAnnotation* selected = selectedAnnotation();
    const auto beginDrag = [&](const ImageAnnotation& annotation, QPointF start, Drag::Kind kind) {
        Drag drag;
        drag.id = annotation.id;
        drag.original = annotation;
        drag.preview = annotation;
        drag.start = start;
        drag.kind = kind;
        m_drag = drag;
    };
    if (m_editable && selected) {
        if (const auto endpoint = Logic::hitEndpoint(p, *selected, fitted, size)) {
            setFocus(Qt::MouseFocusReason);
            beginDrag(*selected, imagePoint(p, false), Drag::Kind::endpoint);
            m_drag->endpoint = *endpoint;
            return;
        }
        if (!isConnector(selected->kind)) {
            if (const auto handle = Logic::hitHandle(p, *selected, fitted, size)) {
                setFocus(Qt::MouseFocusReason);
                beginDrag(*selected, imagePoint(p, false), Drag::Kind::resize);
                m_drag->handle = *handle;
                return;
            }
        }
    }
    if (fitted.width() > 0 && fitted.contains(p)) {
        setFocus(Qt::MouseFocusReason);
        const QPointF q = imagePoint(p, true);
        if (const auto hit = Logic::hitAnnotation(q, m_annotations, fitted, size)) {
            Q_EMIT selectRequested(hit->id);
            if (!m_editable) {
                return;
            }
            if (clickCount == 2 && hit->kind == ImageAnnotationKind::text) {
                Q_EMIT editTextRequested(hit->id);
                return;
            }
            beginDrag(*hit, q, Drag::Kind::move);
            QWidget::update();
            return;
        }
        Q_EMIT selectRequested(std::nullopt);
        QWidget::update();
        return;
    }
    if (rect().contains(p.toPoint())) {
        setFocus(Qt::MouseFocusReason);
        Q_EMIT selectRequested(std::nullopt);
        QWidget::update();
    }
}

void AnnotationCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    if (m_editable && m_strokePoints) {
        const qreal minimum =
            m_source.isNull() ? 0 : 0.5 * m_source.width() / std::max(fittedRect().width(), 1.0);
        Logic::appendStrokePoint(*m_strokePoints, imagePoint(event->position(), true), false, minimum);
        QWidget::update();
        return;
    }
    updateDrag(imagePoint(event->position(), false), event->modifiers());
}

void AnnotationCanvasView::updateDrag(QPointF point, Qt::KeyboardModifiers modifiers) {
    if (!m_editable || !m_drag) {
        return;
    }
    m_drag->update(point, modifiers & Qt::ShiftModifier, imageSize());
    QWidget::update();
}

void AnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_strokePoints) {
        Logic::appendStrokePoint(*m_strokePoints, imagePoint(event->position(), true), true, 0);
        const QList<QPointF> points = *m_strokePoints;
        m_strokePoints.reset();
        QWidget::update();
        if (m_editable && m_penColor) {
            if (auto stroke = ImageAnnotation::pen(points, *m_penColor, m_penLineWidth)) {
                Q_EMIT strokeDrawn(*stroke);
            }
        }
        return;
    }
    if (!m_drag) {
        return;
    }
    const QPointF q = imagePoint(event->position(), false);
    if (m_drag->lastPoint || !Geometry::exactlyEqual(q, m_drag->start)) {
        updateDrag(q, event->modifiers());
    }
    const Drag drag = *m_drag;
    m_drag.reset();
    QWidget::update();
    const bool reshapes = drag.kind == Drag::Kind::endpoint ||
                          (drag.kind == Drag::Kind::resize && drag.original.kind == ImageAnnotationKind::pen);
    if (reshapes) {
        if (!(drag.preview == drag.original)) {
            Q_EMIT reshapeRequested(drag.preview);
        }
    } else if (!Geometry::exactlyEqual(drag.preview.rect, drag.original.rect)) {
        Q_EMIT transformRequested(drag.id, drag.preview.rect);
    }
}

void AnnotationCanvasView::keyPressEvent(QKeyEvent* event) {
    if (!m_editable) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (plainReturn(event) && gestureInProgress()) {
        return; // consumed: no save while a gesture is under way
    }
    if (event->key() == Qt::Key_Escape && gestureInProgress()) {
        cancelGesture();
        return;
    }
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && m_selectedID) {
        Q_EMIT deleteRequested();
        return;
    }
    const qreal step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    std::optional<QPointF> delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        delta = QPointF(step, 0);
        break;
    case Qt::Key_Down:
        delta = QPointF(0, step);
        break;
    case Qt::Key_Up:
        delta = QPointF(0, -step);
        break;
    default:
        break;
    }
    if (delta) {
        if (const ImageAnnotation* selected = selectedAnnotation()) {
            const ImageAnnotation moved = selected->moved(*delta, imageSize());
            if (!Geometry::exactlyEqual(moved.rect, selected->rect)) {
                Q_EMIT transformRequested(selected->id, moved.rect);
            }
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void AnnotationCanvasView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift && m_drag && m_drag->lastPoint) {
        updateDrag(*m_drag->lastPoint, event->modifiers() & ~Qt::ShiftModifier);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

bool AnnotationCanvasView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Return and Escape belong to a gesture in progress before any shortcut sees them.
        auto* key = static_cast<QKeyEvent*>(event);
        if (gestureInProgress() && (plainReturn(key) || key->key() == Qt::Key_Escape)) {
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Shift && m_drag && m_drag->lastPoint) {
            updateDrag(*m_drag->lastPoint, key->modifiers() | Qt::ShiftModifier);
        }
    }
    return QWidget::event(event);
}

void AnnotationCanvasView::focusOutEvent(QFocusEvent* event) {
    cancelGesture();
    QWidget::focusOutEvent(event);
}

void AnnotationCanvasView::updateCursor(QPointF p) {
    if (!m_editable || m_source.isNull()) {
        unsetCursor();
        return;
    }
    const QRectF fitted = fittedRect();
    if (m_penColor) {
        setCursor(fitted.contains(p) ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    if (const ImageAnnotation* selected = selectedAnnotation()) {
        if (Logic::hitEndpoint(p, *selected, fitted, imageSize())) {
            setCursor(Qt::CrossCursor);
            return;
        }
        if (!isConnector(selected->kind)) {
            if (const auto handle = Logic::hitHandle(p, *selected, fitted, imageSize())) {
                switch (*handle) {
                case Handle::top:
                case Handle::bottom:
                    setCursor(Qt::SizeVerCursor);
                    break;
                case Handle::left:
                case Handle::right:
                    setCursor(Qt::SizeHorCursor);
                    break;
                default:
                    setCursor(Qt::CrossCursor);
                    break;
                }
                return;
            }
        }
    }
    for (const ImageAnnotation& annotation : m_annotations) {
        if (viewRect(annotation.rect.normalized()).contains(p)) {
            setCursor(Qt::OpenHandCursor);
            return;
        }
    }
    unsetCursor();
}

} // namespace corvalo
