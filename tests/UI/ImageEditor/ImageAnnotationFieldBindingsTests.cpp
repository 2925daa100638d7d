#include "UI/ImageEditor/ImageAnnotationFieldBindings.h"

#include "EditorDoubles.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvalo {
namespace {

using corvalo::testing::filledImage;

class ImageAnnotationFieldBindingsTest : public ::testing::Test {
protected:
    corvalo::testing::RecordingAnnotatedCopyStore store;
    corvalo::testing::RecordingImageCopier copier;
    ImageAnnotationEditorModel editor{store, copier};

    void SetUp() override { editor.setSource(filledImage(1000, 500)); }
    const ImageAnnotation& last() const { return editor.document().annotations.last(); }
    qsizetype undoSteps() const { return editor.document().undoStates.size(); }
    ImageAnnotation addRectangle() {
        editor.setTool(ImageAnnotationKind::rectangle);
        editor.add(); // (300, 200, 400, 100)
        return last();
    }
    ImageAnnotation addStroke(QList<QPointF> points) {
        editor.setTool(ImageAnnotationKind::pen);
        editor.addStroke(*ImageAnnotation::pen(points, ImageAnnotationColor(0, 0, 1), 3));
        return last();
    }
};

TEST_F(ImageAnnotationFieldBindingsTest, NumberFieldsClampParseAndContain) {
    addRectangle();
    struct Case {
        const char* name;
        NumberFieldBinding (*make)(ImageAnnotationEditorModel&);
        QString entry;
        double stored;
    } cases[] = {
        {"font size above", &NumberFieldBinding::fontSize, QStringLiteral("500"), 300},
        {"font size below", &NumberFieldBinding::fontSize, QStringLiteral("2"), 6},
        {"font size fraction", &NumberFieldBinding::fontSize, QStringLiteral("12.34"), 12.34},
        {"x at the image width: moved back inside", &NumberFieldBinding::x, QStringLiteral("1000"), 600},
        {"width 0", &NumberFieldBinding::width, QStringLiteral("0"), 1},
        {"y beyond", &NumberFieldBinding::y, QStringLiteral("9999"), 400},
        {"height beyond", &NumberFieldBinding::height, QStringLiteral("900"), 500},
    };
    for (const Case& c : cases) {
        NumberFieldBinding field = c.make(editor);
        EXPECT_TRUE(field.commitText(c.entry, QLocale(QLocale::English))) << c.name;
        EXPECT_EQ(c.make(editor).value(), c.stored) << c.name;
    }
    NumberFieldBinding fontSize = NumberFieldBinding::fontSize(editor);
    const auto steps = undoSteps();
    EXPECT_FALSE(fontSize.commitText(QStringLiteral("abc"), QLocale(QLocale::English)));
    fontSize.setValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(fontSize.text(QLocale(QLocale::English)), QStringLiteral("12.3"));
}

TEST_F(ImageAnnotationFieldBindingsTest, NumbersFollowTheLocale) {
    EXPECT_EQ(formattedFieldNumber(1234.5, 1, QLocale(QLocale::German)), QStringLiteral("1.234,5"));
    EXPECT_EQ(formattedFieldNumber(40, 1, QLocale(QLocale::German)), QStringLiteral("40"));
    EXPECT_EQ(formattedFieldNumber(0.1234, 3, QLocale(QLocale::English)), QStringLiteral("0.123"));
    EXPECT_EQ(parsedFieldNumber(QStringLiteral("12,5"), QLocale(QLocale::German)), 12.5);
    EXPECT_EQ(parsedFieldNumber(QStringLiteral("1.234,5"), QLocale(QLocale::German)), 1234.5);
    EXPECT_FALSE(parsedFieldNumber(QStringLiteral("12px"), QLocale(QLocale::English)).has_value());
}

TEST_F(ImageAnnotationFieldBindingsTest, NothingSelectedShowsLowerBoundsAndWritesNothing) {
    addRectangle();
    editor.setSelectedID(std::nullopt);
    EXPECT_EQ(NumberFieldBinding::x(editor).value(), 0);
    EXPECT_EQ(NumberFieldBinding::y(editor).value(), 0);
    EXPECT_EQ(NumberFieldBinding::width(editor).value(), 1);
    EXPECT_EQ(NumberFieldBinding::height(editor).value(), 1);
    const auto steps = undoSteps();
    NumberFieldBinding::x(editor).setValue(20);
    StyleColorBinding color(editor);
    EXPECT_EQ(color.value(), ImageAnnotationColor(0.93, 0.16, 0.20));
    color.setValue(ImageAnnotationColor(0, 0, 1));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(editor.penColor(), ImageAnnotationColor::standardRed());
}

TEST_F(ImageAnnotationFieldBindingsTest, StaleWritesAreDropped) {
    const ImageAnnotation first = addRectangle();
    editor.setTool(ImageAnnotationKind::arrow);
    editor.add();
    const ImageAnnotation arrow = last();
    const ImageAnnotation stroke = addStroke({QPointF(10, 10), QPointF(60, 40)});

    editor.setSelectedID(first.id);
    NumberFieldBinding width = NumberFieldBinding::width(editor);
    StyleColorBinding color(editor);
    AnnotationTextBinding text(editor);
    editor.setSelectedID(stroke.id);
    PenDimensionBinding penWidth(editor, QStringLiteral("Width"), true);
    editor.setSelectedID(arrow.id);
    EndpointFieldBinding endX(editor, true, EndpointFieldBinding::Axis::x, QStringLiteral("X"), 1000);

    editor.setSelectedID(std::nullopt); // the selection moves before the entries land
    const auto steps = undoSteps();
    width.setValue(50);
    color.setValue(ImageAnnotationColor(0, 1, 0));
    penWidth.setValue(20);
    endX.setValue(10);
    EXPECT_EQ(undoSteps(), steps);

    // The text and Filled bindings write to the annotation they were built for.
    text.setValue(QStringLiteral("late"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(editor.document().annotations.first().text, QStringLiteral("late"));
}

TEST_F(ImageAnnotationFieldBindingsTest, PenDimensionsScaleOneAxisWithinTheImage) {
    const ImageAnnotation vertical = addStroke({QPointF(50, 10), QPointF(50, 90)});
    PenDimensionBinding verticalWidth(editor, QStringLiteral("Width"), true);
    EXPECT_EQ(verticalWidth.value(), 0);
    EXPECT_FALSE(verticalWidth.isEnabled());

    const ImageAnnotation stroke = addStroke({QPointF(900, 100), QPointF(950, 200)});
    PenDimensionBinding(editor, QStringLiteral("Width"), true).setValue(300);
    EXPECT_EQ(last().nativeContentBounds()->width(), 100) << "capped at the room to the image edge";
    EXPECT_EQ(last().nativeContentBounds()->height(), 100);
    EXPECT_EQ(last().id, stroke.id);

    const auto steps = undoSteps();
    PenDimensionBinding(editor, QStringLiteral("Width"), true).setValue(0);
    PenDimensionBinding(editor, QStringLiteral("Width"), true).setValue(-5);
    EXPECT_EQ(undoSteps(), steps);

    PenDimensionBinding height(editor, QStringLiteral("Height"), false);
    height.setValue(50);
    EXPECT_EQ(last().nativeContentBounds()->height(), 50);
    EXPECT_EQ(last().nativeContentBounds()->top(), 100) << "anchored at the top edge";
    EXPECT_EQ(height.text(QLocale(QLocale::English)), QStringLiteral("50"))
        << "the field reads the live stroke";
    (void)vertical;
}

TEST_F(ImageAnnotationFieldBindingsTest, EndpointsAreClampedAndRebuilt) {
    editor.setTool(ImageAnnotationKind::doubleArrow);
    editor.add(); // (300, 250) to (700, 250)
    const ImageAnnotation arrow = last();
    EndpointFieldBinding startX(editor, false, EndpointFieldBinding::Axis::x, QStringLiteral("X"), 1000);
    EXPECT_EQ(startX.title(), QStringLiteral("Start X"));
    EXPECT_EQ(startX.value(), 300);
    startX.setValue(-5);
    EXPECT_EQ(last().nativePoints()->first(), QPointF(0, 250));
    EndpointFieldBinding endY(editor, true, EndpointFieldBinding::Axis::y, QStringLiteral("Y"), 500);
    EXPECT_EQ(endY.title(), QStringLiteral("End Y"));
    endY.setValue(900);
    EXPECT_EQ(last().nativePoints()->last(), QPointF(700, 500));
    EXPECT_EQ(last().kind, ImageAnnotationKind::doubleArrow);
    EXPECT_EQ(last().id, arrow.id);

    addRectangle(); // not a connector: the endpoint fields show 0 and change nothing
    EndpointFieldBinding onBox(editor, false, EndpointFieldBinding::Axis::x, QStringLiteral("X"), 1000);
    EXPECT_EQ(onBox.value(), 0);
    const auto steps = undoSteps();
    onBox.setValue(5);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ImageAnnotationFieldBindingsTest, PenToolColourAndLineWidth) {
    editor.setTool(ImageAnnotationKind::pen);
    editor.setSelectedID(std::nullopt);
    NumberFieldBinding lineWidth = NumberFieldBinding::lineWidth(editor);
    EXPECT_EQ(lineWidth.value(), 4);
    lineWidth.setValue(250);
    EXPECT_EQ(editor.penLineWidth(), 100);
    EXPECT_EQ(undoSteps(), 0);

    StyleColorBinding penColor(editor);
    penColor.setValue(ImageAnnotationColor(0, 0, 1));
    EXPECT_EQ(editor.penColor(), ImageAnnotationColor(0, 0, 1));
    EXPECT_EQ(undoSteps(), 0);

    // A stroke just drawn is selected: the pen colour also recolours it.
    const ImageAnnotation stroke = addStroke({QPointF(1, 1), QPointF(9, 9)});
    StyleColorBinding recolour(editor);
    recolour.setValue(ImageAnnotationColor(0, 1, 0));
    EXPECT_EQ(last().color, ImageAnnotationColor(0, 1, 0));
    EXPECT_EQ(recolour.value(), ImageAnnotationColor(0, 1, 0));

    // Built for the pen, landing after the tool changed: nothing at all.
    NumberFieldBinding stale = NumberFieldBinding::lineWidth(editor);
    StyleColorBinding staleColor(editor);
    editor.setTool(ImageAnnotationKind::rectangle);
    stale.setValue(9);
    staleColor.setValue(ImageAnnotationColor(1, 1, 0));
    EXPECT_EQ(editor.penLineWidth(), 100);
    EXPECT_EQ(last().lineWidth, 3);
    EXPECT_EQ(last().color, ImageAnnotationColor(0, 1, 0));

    // Another tool: the line width field edits the selected annotation.
    NumberFieldBinding::lineWidth(editor).setValue(7);
    EXPECT_EQ(last().lineWidth, 7);
    EXPECT_EQ(editor.penLineWidth(), 100);
    (void)stroke;
}

} // namespace
} // namespace corvalo
