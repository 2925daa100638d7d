#pragma once

#include "UI/ImageEditor/ImageAnnotationEditorModel.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace corvalo {

class ImageAnnotationEditorModel;

// The controls of the toolbar and the inspector edit the selected annotation (or the pen
// tool's defaults) through these bindings. Each records the selection when it is built,
// the moment its control is shown, and drops a write that arrives after the selection
// (or, for the pen's colour and width, the tool) has changed since.

// Numbers as the fields show them: in the locale's format, up to `fractionDigits`
// digits after the separator, a whole number without one.
QString formattedFieldNumber(double value, int fractionDigits, const QLocale& locale = QLocale());
std::optional<double> parsedFieldNumber(const QString& text, const QLocale& locale = QLocale());

// The selected annotation's text or Filled flag; writes land on the annotation the
// control was built for, even after the selection moved.
class AnnotationTextBinding {
public:
    explicit AnnotationTextBinding(ImageAnnotationEditorModel& editor);
    QString value() const;
    void setValue(const QString& text);

private:
    ImageAnnotationEditorModel& m_editor;
    std::optional<QUuid> m_captured;
    QString m_fallback;
};

class AnnotationFilledBinding {
public:
    explicit AnnotationFilledBinding(ImageAnnotationEditorModel& editor);
    bool value() const;
    void setValue(bool filled);

private:
    ImageAnnotationEditorModel& m_editor;
    std::optional<QUuid> m_captured;
    bool m_fallback = false;
};

// The toolbar's colour: the pen colour while the pen tool is active, else the selected
// annotation's colour, else the colour of new annotations.
class StyleColorBinding {
public:
    explicit StyleColorBinding(ImageAnnotationEditorModel& editor);
    ImageAnnotationColor value() const;
    void setValue(const ImageAnnotationColor& color);

private:
    ImageAnnotationEditorModel& m_editor;
    std::optional<QUuid> m_captured;
    bool m_penFlag = false;
};

// A labelled number field of one annotation value, clamped to a range.
class NumberFieldBinding {
public:
    enum class Key { fontSize, x, y, width, height, lineWidth };

    NumberFieldBinding(ImageAnnotationEditorModel& editor, QString title, Key key, double lower, double upper,
                       bool penDefault);

    // The instances of the inspector and the toolbar.
    static NumberFieldBinding fontSize(ImageAnnotationEditorModel& editor);
    static NumberFieldBinding x(ImageAnnotationEditorModel& editor);
    static NumberFieldBinding y(ImageAnnotationEditorModel& editor);
    static NumberFieldBinding width(ImageAnnotationEditorModel& editor);
    static NumberFieldBinding height(ImageAnnotationEditorModel& editor);
    static NumberFieldBinding lineWidth(ImageAnnotationEditorModel& editor);

    const QString& title() const { return m_title; }
    EditorField focusIdentity() const { return EditorField::number(m_captured, m_title); }
    double value() const;
    void setValue(double value);
    QString text(const QLocale& locale = QLocale()) const { return formattedFieldNumber(value(), 1, locale); }
    // An entry as typed; false (nothing written) when it is not a number.
    bool commitText(const QString& text, const QLocale& locale = QLocale());

private:
    ImageAnnotationEditorModel& m_editor;
    QString m_title;
    Key m_key;
    double m_lower;
    double m_upper;
    bool m_penDefault;
    std::optional<QUuid> m_captured;
};

// Width or height of a pen stroke's drawn content, resized along that one axis.
class PenDimensionBinding {
public:
    PenDimensionBinding(ImageAnnotationEditorModel& editor, QString title, bool isWidth);

    const QString& title() const { return m_title; }
    EditorField focusIdentity() const { return EditorField::number(m_captured, m_title); }
    // A straight stroke has no extent on one axis: that field is disabled.
    bool isEnabled() const { return value() != 0; }
    double value() const;
    void setValue(double value);
    QString text(const QLocale& locale = QLocale()) const { return formattedFieldNumber(value(), 3, locale); }
    bool commitText(const QString& text, const QLocale& locale = QLocale());

private:
    ImageAnnotationEditorModel& m_editor;
    QString m_title;
    bool m_isWidth;
    std::optional<QUuid> m_captured;
};

// One coordinate of a connector's start or end point.
class EndpointFieldBinding {
public:
    enum class Axis { x, y };

    EndpointFieldBinding(ImageAnnotationEditorModel& editor, bool end, Axis axis, const QString& axisName,
                         double limit);

    const QString& title() const { return m_title; }
    EditorField focusIdentity() const { return EditorField::number(m_captured, m_title); }
    double value() const;
    void setValue(double value);
    QString text(const QLocale& locale = QLocale()) const { return formattedFieldNumber(value(), 1, locale); }
    bool commitText(const QString& text, const QLocale& locale = QLocale());

private:
    const ImageAnnotation* connector() const;

    ImageAnnotationEditorModel& m_editor;
    QString m_title;
    bool m_end;
    Axis m_axis;
    double m_limit;
    std::optional<QUuid> m_captured;
};

} // namespace corvalo
