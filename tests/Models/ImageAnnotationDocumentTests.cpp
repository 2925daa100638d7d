#include "Models/ImageAnnotationDocument.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

ImageAnnotation box(double x) {
    ImageAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.kind = ImageAnnotationKind::rectangle;
    annotation.rect = QRectF(x, 0, 10, 10);
    return annotation;
}

TEST(ImageAnnotationDocumentTest, KeepsAtMost100AnnotationsAnd100Versions) {
    ImageAnnotationDocument document;
    QList<ImageAnnotation> list;
    for (int i = 0; i < 100; ++i) {
        list.append(box(i));
        ASSERT_TRUE(document.commit(list));
    }
    const auto before = document.undoStates.size();
    list.append(box(100));
    EXPECT_FALSE(document.commit(list)); // the 101st annotation
    EXPECT_EQ(document.annotations.size(), 100);
    EXPECT_EQ(document.undoStates.size(), before);

    // After 101 changes only the last 100 can be undone.
    list = document.annotations;
    list[0].rect.moveLeft(500);
    ASSERT_TRUE(document.commit(list));
    EXPECT_EQ(document.undoStates.size(), 100);
    for (int i = 0; i < 100; ++i) {
        document.undo();
    }
    EXPECT_EQ(document.annotations.size(), 1); // the version after the first commit
    EXPECT_TRUE(document.undoStates.isEmpty());
    document.undo();
    EXPECT_EQ(document.annotations.size(), 1);
    EXPECT_EQ(document.redoStates.size(), 100);
    EXPECT_LE(document.undoStates.size() + document.redoStates.size(), 100);
}

TEST(ImageAnnotationDocumentTest, AnUnchangedCommitKeepsTheRedoList) {
    ImageAnnotationDocument document;
    const ImageAnnotation a = box(0);
    const ImageAnnotation b = box(20);
    document.commit({a});
    document.commit({a, b});
    document.undo();
    ASSERT_EQ(document.redoStates.size(), 1);
    document.selectedID.reset();

    EXPECT_FALSE(document.commit({a}));
    EXPECT_EQ(document.redoStates.size(), 1);
    EXPECT_EQ(document.undoStates.size(), 1);
    EXPECT_FALSE(document.selectedID.has_value()); // not even the selection is repaired

    EXPECT_TRUE(document.commit({a, box(40)}));
    EXPECT_TRUE(document.redoStates.isEmpty());
}

TEST(ImageAnnotationDocumentTest, UndoAndRedoRepairTheSelection) {
    const ImageAnnotation a = box(0);
    const ImageAnnotation b = box(20);
    const ImageAnnotation c = box(40);
    ImageAnnotationDocument document;
    document.commit({a});
    document.commit({a, b});
    document.commit({a, b, c});
    EXPECT_EQ(document.selectedID, a.id) << "the first commit selected a; later ones keep it";

    document.selectedID = a.id;
    document.undo(); // [a, b]: a still there
    EXPECT_EQ(document.selectedID, a.id);

    document.selectedID = c.id;
    document.undo(); // [a]: c gone, the topmost is selected
    EXPECT_EQ(document.selectedID, a.id);

    document.selectedID.reset();
    document.redo(); // nothing selected: the topmost
    EXPECT_EQ(document.selectedID, b.id);

    document.undo();
    document.undo(); // back to the empty list
    EXPECT_TRUE(document.annotations.isEmpty());
    EXPECT_FALSE(document.selectedID.has_value());

    ImageAnnotationDocument fresh;
    fresh.annotations = {a};
    fresh.selectedID.reset();
    fresh.undo(); // no history: a selection the canvas cleared stays cleared
    EXPECT_FALSE(fresh.selectedID.has_value());
}

} // namespace
} // namespace corvalo
