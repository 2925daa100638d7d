#include "Models/ImageAnnotationDocument.h"

namespace corvalo {

bool ImageAnnotationDocument::commit(const QList<ImageAnnotation>& newAnnotations) {
    if (newAnnotations == annotations || newAnnotations.size() > maximumAnnotations) {
        return false;
    }
    undoStates.append(annotations);
    if (undoStates.size() > maximumVersions) {
        undoStates.removeFirst();
    }
    redoStates.clear();
    annotations = newAnnotations;
    repairSelection();
    return true;
}

void ImageAnnotationDocument::undo() {
    if (undoStates.isEmpty()) {
        return;
    }
    redoStates.append(annotations);
    annotations = undoStates.takeLast();
    repairSelection();
}

void ImageAnnotationDocument::redo() {
    if (redoStates.isEmpty()) {
        return;
    }
    undoStates.append(annotations);
    annotations = redoStates.takeLast();
    repairSelection();
}

void ImageAnnotationDocument::repairSelection() {
    if (selectedID && indexOf(*selectedID)) {
        return;
    }
    selectedID = annotations.isEmpty() ? std::nullopt : std::optional<QUuid>(annotations.last().id);
}

const ImageAnnotation* ImageAnnotationDocument::selected() const {
    if (!selectedID) {
        return nullptr;
    }
    const auto index = indexOf(*selectedID);
    return index ? &annotations.at(*index) : nullptr;
}

std::optional<qsizetype> ImageAnnotationDocument::indexOf(const QUuid& id) const {
    for (qsizetype i = 0; i < annotations.size(); ++i) {
        if (annotations.at(i).id == id) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace corvalo
