// The editing operations: every change of the annotations goes through one of these and
// the document's commit, which applies the limit, records the undo step and repairs the
// selection. A refusal leaves everything as it was and reports nothing.
#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include "UI/L10n.h"
#include "Models/ImageAnnotationGeometry.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace corvalo {

namespace {

// Containment: point content is shifted inside the image, any other box clamped into it.
ImageAnnotation contained(const ImageAnnotation& annotation, QSizeF imageSize) {
    return annotation.clamped(imageSize);
}

} // namespace

QString ImageAnnotationEditorModel::limitedText(const QString& text) {
    if (text.size() <= maximumTextLength) {
        return text; // never more characters than UTF-16 units
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    for (qsizetype boundary = graphemes.toNextBoundary(); boundary != -1;
         boundary = graphemes.toNextBoundary()) {
        if (++count == maximumTextLength) {
            return text.left(boundary);
        }
    }
    return text;
}

void ImageAnnotationEditorModel::commitChange(const QList<ImageAnnotation>& annotations) {
    if (m_document.commit(annotations)) {
        Q_EMIT changed();
    }
}

void ImageAnnotationEditorModel::add(std::optional<QRectF> rect) {
    if (!editable() || atAnnotationLimit() || m_tool == ImageAnnotationKind::pen) {
        return;
    }
    const QSizeF size = imageSize();
    const QRectF box = rect.value_or(
        QRectF(0.3 * size.width(), 0.4 * size.height(), 0.4 * size.width(), 0.2 * size.height()));
    const ImageAnnotationKind kind = m_tool.value_or(ImageAnnotationKind::rectangle);
    const ImageAnnotationColor red = ImageAnnotationColor::standardRed();

    ImageAnnotation annotation;
    if (isConnector(kind)) {
        const QPointF start(box.left(), box.center().y());
        const QPointF end(box.right(), box.center().y());
        if (!std::isfinite(std::hypot(end.x() - start.x(), end.y() - start.y()))) {
            return;
        }
        const auto built = ImageAnnotation::pen({start, end}, red, 4);
        if (!built) {
            return;
        }
        annotation = *built;
        annotation.kind = kind;
    } else {
        annotation.id = QUuid::createUuid();
        annotation.kind = kind;
        annotation.rect = box;
        annotation.color = red;
        annotation.filled = false;
        annotation.lineWidth = 4;
        annotation.fontSize = std::clamp(size.width() / 30, 18.0, 72.0);
        if (kind == ImageAnnotationKind::text) {
            annotation.text = L10n::string(QStringLiteral("image_editor.text"), QStringLiteral("Text"));
        }
        annotation = contained(annotation, size);
    }
    QList<ImageAnnotation> annotations = m_document.annotations;
    annotations.append(annotation);
    if (!m_document.commit(annotations)) {
        return;
    }
    m_document.selectedID = annotation.id;
    if (kind == ImageAnnotationKind::text) {
        m_focusedField = EditorField::text(annotation.id);
    } else {
        m_focusedField.reset();
        ++m_canvasFocusRequest;
    }
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::addStroke(const ImageAnnotation& annotation) {
    if (!editable() || m_tool != ImageAnnotationKind::pen || atAnnotationLimit()) {
        return;
    }
    QList<ImageAnnotation> annotations = m_document.annotations;
    annotations.append(annotation);
    if (!m_document.commit(annotations)) {
        return;
    }
    m_document.selectedID = annotation.id;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::update(std::optional<QUuid> id,
                                        const std::function<void(ImageAnnotation&)>& change) {
    if (!editable()) {
        return;
    }
    const std::optional<QUuid> target = id ? id : m_document.selectedID;
    if (!target) {
        return;
    }
    const auto index = m_document.indexOf(*target);
    if (!index) {
        return;
    }
    QList<ImageAnnotation> annotations = m_document.annotations;
    ImageAnnotation& annotation = annotations[*index];
    change(annotation);
    if (!ImageAnnotationGeometry::exactlyEqual(annotation.rect, m_document.annotations.at(*index).rect)) {
        annotation = contained(annotation, imageSize());
    }
    annotation.text = limitedText(annotation.text);
    commitChange(annotations);
}

void ImageAnnotationEditorModel::reshapeAnnotation(const ImageAnnotation& annotation) {
    if (!editable() || !isPointBased(annotation.kind) || m_document.selectedID != annotation.id) {
        return;
    }
    const auto index = m_document.indexOf(annotation.id);
    if (!index) {
        return;
    }
    QList<ImageAnnotation> annotations = m_document.annotations;
    annotations[*index] = annotation;
    commitChange(annotations);
}

void ImageAnnotationEditorModel::deleteSelection() {
    if (!editable() || !m_document.selectedID) {
        return;
    }
    const QUuid selectedID = *m_document.selectedID;
    QList<ImageAnnotation> annotations = m_document.annotations;
    annotations.removeIf([&](const ImageAnnotation& annotation) { return annotation.id == selectedID; });
    m_document.commit(annotations);
    ++m_canvasFocusRequest;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::select(int offset) {
    const qsizetype count = m_document.annotations.size();
    if (count == 0) {
        return;
    }
    if (m_tool == ImageAnnotationKind::pen) {
        m_tool.reset();
    }
    const qsizetype current =
        m_document.selectedID ? m_document.indexOf(*m_document.selectedID).value_or(0) : qsizetype(0);
    const qsizetype next = ((current + offset) % count + count) % count;
    m_document.selectedID = m_document.annotations.at(next).id;
    ++m_canvasFocusRequest;
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::undo() {
    if (m_document.undoStates.isEmpty()) {
        return;
    }
    m_document.undo();
    Q_EMIT changed();
}

void ImageAnnotationEditorModel::redo() {
    if (m_document.redoStates.isEmpty()) {
        return;
    }
    m_document.redo();
    Q_EMIT changed();
}

} // namespace corvalo
