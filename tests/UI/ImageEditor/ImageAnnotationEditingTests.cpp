#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include "EditorDoubles.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::filledImage;

class ImageAnnotationEditingTest : public ::testing::Test {
protected:
    corvalo::testing::RecordingAnnotatedCopyStore store;
    corvalo::testing::RecordingImageCopier copier;
    ImageAnnotationEditorModel editor{store, copier};

    void SetUp() override { editor.setSource(filledImage(1000, 500)); }

    const QList<ImageAnnotation>& annotations() const { return editor.document().annotations; }
    qsizetype undoSteps() const { return editor.document().undoStates.size(); }

    ImageAnnotation addWith(std::optional<ImageAnnotationKind> tool) {
        editor.setTool(tool);
        editor.add();
        return annotations().last();
    }
    ImageAnnotation stroke(QList<QPointF> points) {
        return *ImageAnnotation::pen(points, ImageAnnotationColor(0, 0, 1), 3);
    }
};

TEST_F(ImageAnnotationEditingTest, NewAnnotationsTakeTheStandardValues) {
    editor.setPenColor(ImageAnnotationColor(0, 1, 0));
    editor.setPenLineWidth(12);
    const ImageAnnotation rectangle = addWith(ImageAnnotationKind::rectangle);
    EXPECT_EQ(rectangle.color, ImageAnnotationColor(0.93, 0.16, 0.20));
    EXPECT_EQ(rectangle.lineWidth, 4);
    EXPECT_FALSE(rectangle.filled);
    EXPECT_EQ(rectangle.rect, QRectF(300, 200, 400, 100));
    EXPECT_EQ(editor.document().selectedID, rectangle.id);

    const ImageAnnotation selectTool = addWith(std::nullopt);
    EXPECT_EQ(selectTool.kind, ImageAnnotationKind::rectangle);

    for (ImageAnnotationKind kind :
         {ImageAnnotationKind::line, ImageAnnotationKind::arrow, ImageAnnotationKind::doubleArrow}) {
        const ImageAnnotation connector = addWith(kind);
        EXPECT_EQ(connector.kind, kind);
        const auto points = connector.nativePoints();
        ASSERT_TRUE(points.has_value());
        EXPECT_EQ(*points, (QList<QPointF>{QPointF(300, 250), QPointF(700, 250)}));
        EXPECT_EQ(connector.fontSize, 24);
    }

    const int focusBefore = editor.canvasFocusRequest();
    const ImageAnnotation text = addWith(ImageAnnotationKind::text);
    EXPECT_EQ(text.text, QStringLiteral("Text"));
    EXPECT_EQ(editor.focusedField(), EditorField::text(text.id));
    EXPECT_EQ(editor.canvasFocusRequest(), focusBefore);
    addWith(ImageAnnotationKind::ellipse);
    EXPECT_EQ(editor.canvasFocusRequest(), focusBefore + 1);
    EXPECT_FALSE(editor.focusedField().has_value());
}

TEST_F(ImageAnnotationEditingTest, FontSizeFollowsTheImageWidth) {
    struct Case {
        int width;
        double fontSize;
    } cases[] = {{300, 18}, {1200, 40}, {3000, 72}};
    for (const Case& c : cases) {
        editor.setSource(filledImage(c.width, 100));
        EXPECT_EQ(addWith(ImageAnnotationKind::text).fontSize, c.fontSize) << c.width;
    }
}

TEST_F(ImageAnnotationEditingTest, TheHundredthAnnotationIsTheLast) {
    editor.setTool(ImageAnnotationKind::rectangle);
    for (int i = 0; i < 99; ++i) {
        editor.add();
    }
    editor.setTool(ImageAnnotationKind::pen);
    editor.add(); // the pen tool adds nothing
    EXPECT_EQ(annotations().size(), 99);
    editor.addStroke(stroke({QPointF(1, 1), QPointF(5, 5)}));
    EXPECT_EQ(annotations().size(), 100);
    const auto steps = undoSteps();
    editor.addStroke(stroke({QPointF(1, 1), QPointF(5, 5)}));
    editor.setTool(ImageAnnotationKind::ellipse);
    editor.add();
    EXPECT_EQ(annotations().size(), 100);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(editor.atAnnotationLimit());
}

TEST_F(ImageAnnotationEditingTest, StrokesNeedThePenTool) {
    editor.setTool(ImageAnnotationKind::rectangle);
    editor.addStroke(stroke({QPointF(1, 1), QPointF(5, 5)}));
    EXPECT_TRUE(annotations().isEmpty());
    editor.setTool(ImageAnnotationKind::pen);
    const ImageAnnotation drawn = stroke({QPointF(1, 1), QPointF(5, 5)});
    editor.addStroke(drawn);
    EXPECT_EQ(annotations(), QList<ImageAnnotation>{drawn});
    EXPECT_EQ(editor.document().selectedID, drawn.id);
}

TEST_F(ImageAnnotationEditingTest, UpdateKeepsTheAnnotationInsideAndItsTextShort) {
    editor.update(std::nullopt,
                  [](ImageAnnotation& a) { a.filled = true; }); // nothing selected, nothing there
    EXPECT_EQ(undoSteps(), 0);

    const ImageAnnotation box = addWith(ImageAnnotationKind::rectangle);
    editor.update(box.id, [](ImageAnnotation& a) { a.rect.moveTo(950, -40); });
    EXPECT_EQ(annotations().last().rect, QRectF(600, 0, 400, 100));

    editor.setTool(ImageAnnotationKind::pen);
    const ImageAnnotation drawn = stroke({QPointF(10, 40), QPointF(50, 60)});
    editor.addStroke(drawn);
    editor.update(drawn.id, [](ImageAnnotation& a) { a.rect.translate(-30, 0); });
    EXPECT_EQ(annotations().last().nativeContentBounds()->left(), 0);

    const ImageAnnotation text = addWith(ImageAnnotationKind::text);
    // 2500 user-perceived characters, each two UTF-16 units: cut at 2000 characters.
    const QString flag = QString::fromUtf8("\xF0\x9F\x98\x80"); // one emoji, a surrogate pair
    QString longText;
    for (int i = 0; i < 2500; ++i) {
        longText += flag;
    }
    editor.update(text.id, [&](ImageAnnotation& a) { a.text = longText; });
    EXPECT_EQ(annotations().last().text, longText.left(4000));

    const auto steps = undoSteps();
    editor.update(text.id, [](ImageAnnotation& a) { a.color = ImageAnnotationColor::standardRed(); });
    EXPECT_EQ(undoSteps(), steps) << "an unchanged colour records no step";
}

TEST_F(ImageAnnotationEditingTest, ReshapeOnlyReplacesTheSelectedPointContent) {
    const ImageAnnotation box = addWith(ImageAnnotationKind::rectangle);
    ImageAnnotation changedBox = box;
    changedBox.rect.moveLeft(0);
    editor.reshapeAnnotation(changedBox);
    EXPECT_EQ(annotations().last(), box);

    const ImageAnnotation arrow = addWith(ImageAnnotationKind::arrow);
    ImageAnnotation longer = arrow;
    longer.rect.setWidth(500);
    editor.setSelectedID(box.id);
    editor.reshapeAnnotation(longer); // not selected
    EXPECT_EQ(annotations().last(), arrow);
    editor.setSelectedID(arrow.id);
    editor.reshapeAnnotation(longer);
    EXPECT_EQ(annotations().last(), longer);
}

TEST_F(ImageAnnotationEditingTest, DeleteAndSelectNextWrapAround) {
    editor.setSelectedID(std::nullopt);
    const int focus = editor.canvasFocusRequest();
    editor.deleteSelection();
    EXPECT_EQ(editor.canvasFocusRequest(), focus);

    const ImageAnnotation a = addWith(ImageAnnotationKind::rectangle);
    const ImageAnnotation b = addWith(ImageAnnotationKind::ellipse);
    const ImageAnnotation c = addWith(ImageAnnotationKind::line);

    struct Case {
        std::optional<QUuid> from;
        int offset;
        QUuid to;
    } cases[] = {
        {c.id, 1, a.id}, {a.id, -1, c.id}, {std::nullopt, 1, b.id}, {std::nullopt, -1, c.id}, {b.id, 1, c.id},
    };
    for (const Case& test : cases) {
        editor.setSelectedID(test.from);
        editor.select(test.offset);
        EXPECT_EQ(editor.document().selectedID, test.to);
    }
    editor.setTool(ImageAnnotationKind::pen);
    editor.select(1);
    EXPECT_FALSE(editor.tool().has_value()) << "selecting switches the pen to Select";

    editor.setSelectedID(b.id);
    editor.deleteSelection();
    EXPECT_EQ(annotations(), (QList<ImageAnnotation>{a, c}));
    EXPECT_EQ(editor.document().selectedID, c.id);
    editor.undo();
    EXPECT_EQ(annotations().size(), 3);
}

TEST_F(ImageAnnotationEditingTest, NothingChangesWhileNotEditable) {
    const ImageAnnotation box = addWith(ImageAnnotationKind::rectangle);
    corvalo::testing::RecordingAnnotatedCopyStore otherStore;
    ImageAnnotationEditorModel loading(otherStore, copier);
    EXPECT_EQ(loading.imageSize(), QSizeF(1, 1));
    loading.add();
    EXPECT_TRUE(loading.document().annotations.isEmpty());

    store.holds = true;
    editor.save(); // busy from here on
    ASSERT_TRUE(editor.isBusy());
    editor.add();
    editor.update(box.id, [](ImageAnnotation& a) { a.filled = true; });
    editor.deleteSelection();
    EXPECT_EQ(annotations(), QList<ImageAnnotation>{box});
    editor.cancelSave();
}

} // namespace
} // namespace corvalo
