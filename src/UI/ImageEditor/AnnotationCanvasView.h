#pragma once

#include "UI/ImageEditor/ImageAnnotationCanvasLogic.h"
#include "Models/ImageAnnotation.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace corvalo {

// The editing surface of the image editor: draws the image with its annotations, the
// stroke or drag in progress and the selection, and turns the mouse and keys into the
// editor's operations. A gesture lives here until it ends; only then is it reported.
class AnnotationCanvasView : public QWidget {
    Q_OBJECT

public:
    explicit AnnotationCanvasView(QWidget* parent = nullptr);

    // The editor's state, pushed on every change; a gesture survives only while nothing it
    // depends on changed.
    void update(const QImage& source, const QList<ImageAnnotation>& annotations,
                const std::optional<QUuid>& selectedID, bool isEditable,
                const std::optional<ImageAnnotationColor>& penColor, double penLineWidth);
    // Takes the keyboard focus whenever the counter changes after the first call.
    void applyFocusRequest(int focusRequest);

    bool gestureInProgress() const { return m_drag.has_value() || m_strokePoints.has_value(); }
    void cancelGesture();
    QRectF fittedRect() const;

Q_SIGNALS:
    void selectRequested(std::optional<QUuid> id);
    void strokeDrawn(const corvalo::ImageAnnotation& annotation);
    void transformRequested(const QUuid& id, const QRectF& rect);
    void reshapeRequested(const corvalo::ImageAnnotation& annotation);
    void deleteRequested();
    void editTextRequested(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    using Drag = ImageAnnotationCanvasLogic::Drag;

    QSizeF imageSize() const;
    QPointF imagePoint(QPointF viewPoint, bool clamp) const;
    QRectF viewRect(const QRectF& imageRect) const;
    const ImageAnnotation* selectedAnnotation() const;
    QList<ImageAnnotation> displayedAnnotations() const;
    void press(QMouseEvent* event, int clickCount);
    void updateDrag(QPointF point, Qt::KeyboardModifiers modifiers);
    void drawSelection(QPainter& painter, const QList<ImageAnnotation>& shown) const;
    void updateCursor(QPointF viewPoint);

    QImage m_source;
    QList<ImageAnnotation> m_annotations;
    std::optional<QUuid> m_selectedID;
    bool m_editable = true;
    std::optional<ImageAnnotationColor> m_penColor;
    double m_penLineWidth = 4;
    std::optional<Drag> m_drag;
    std::optional<QList<QPointF>> m_strokePoints;
    std::optional<int> m_lastFocusRequest;
};

} // namespace corvalo
