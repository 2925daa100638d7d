#pragma once

#include "Models/ImageAnnotation.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace corvalo {

// The annotations of the image being edited, their undo and redo versions and the one
// selection. A value: the lists share their storage, so a version costs no deep copy.
struct ImageAnnotationDocument {
    static constexpr int maximumAnnotations = 100;
    static constexpr int maximumVersions = 100;

    QList<ImageAnnotation> annotations;       // drawing order, topmost last
    QList<QList<ImageAnnotation>> undoStates; // oldest first
    QList<QList<ImageAnnotation>> redoStates; // most recently undone last
    std::optional<QUuid> selectedID;

    // Records the new list as one undoable step; an unchanged list or one of more than
    // 100 annotations changes nothing. Returns whether a step was recorded.
    bool commit(const QList<ImageAnnotation>& newAnnotations);
    void undo();
    void redo();
    // Keeps the selection when it names an annotation, else selects the topmost one.
    void repairSelection();

    const ImageAnnotation* selected() const;
    std::optional<qsizetype> indexOf(const QUuid& id) const;
};

} // namespace corvalo
