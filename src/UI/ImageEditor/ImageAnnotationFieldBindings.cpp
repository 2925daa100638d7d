#include "UI/ImageEditor/ImageAnnotationFieldBindings.h"

#include "UI/L10n.h"

#include <algorithm>
#include <cmath>

namespace corvalo {

namespace {

const ImageAnnotation* capturedAnnotation(const ImageAnnotationEditorModel& editor,
                                          const std::optional<QUuid>& captured) {
    if (!captured) {
        return nullptr;
    }
    const auto index = editor.document().indexOf(*captured);
    return index ? &editor.document().annotations.at(*index) : nullptr;
}

bool selectionUnchanged(const ImageAnnotationEditorModel& editor, const std::optional<QUuid>& captured) {
    return editor.document().selectedID == captured;
}

double numberValue(const ImageAnnotation& annotation, NumberFieldBinding::Key key) {
    switch (key) {
    case NumberFieldBinding::Key::fontSize:
        return annotation.fontSize;
    case NumberFieldBinding::Key::x:
        return annotation.rect.x();
    case NumberFieldBinding::Key::y:
        return annotation.rect.y();
    case NumberFieldBinding::Key::width:
        return annotation.rect.width();
    case NumberFieldBinding::Key::height:
        return annotation.rect.height();
    case NumberFieldBinding::Key::lineWidth:
        return annotation.lineWidth;
    }
    return 0;
}

void setNumberValue(ImageAnnotation& annotation, NumberFieldBinding::Key key, double value) {
    switch (key) {
    case NumberFieldBinding::Key::fontSize:
        annotation.fontSize = value;
        break;
    case NumberFieldBinding::Key::x:
        annotation.rect.moveLeft(value);
        break;
    case NumberFieldBinding::Key::y:
        annotation.rect.moveTop(value);
        break;
    case NumberFieldBinding::Key::width:
        annotation.rect.setWidth(value);
        break;
    case NumberFieldBinding::Key::height:
        annotation.rect.setHeight(value);
        break;
    case NumberFieldBinding::Key::lineWidth:
        annotation.lineWidth = value;
        break;
    }
}

} // namespace

QString formattedFieldNumber(double value, int fractionDigits, const QLocale& locale) {
    QString text = locale.toString(value, 'f', fractionDigits);
    const QString decimal = locale.decimalPoint();
    const qsizetype separator = text.lastIndexOf(decimal);
    if (separator >= 0) {
        qsizetype end = text.size();
        while (end > separator + decimal.size() && text.at(end - 1) == locale.zeroDigit().at(0)) {
            --end;
        }
        if (end == separator + decimal.size()) {
            end = separator;
        }
        text.truncate(end);
    }
    if (text == QStringLiteral("-") + locale.zeroDigit()) {
        text = locale.zeroDigit();
    }
    return text;
}

std::optional<double> parsedFieldNumber(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

AnnotationTextBinding::AnnotationTextBinding(ImageAnnotationEditorModel& editor)
    : m_editor(editor), m_captured(editor.document().selectedID),
      m_fallback(editor.selected() ? editor.selected()->text : QString()) {}

QString AnnotationTextBinding::value() const {
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    return annotation ? annotation->text : m_fallback;
}

void AnnotationTextBinding::setValue(const QString& text) {
    m_editor.update(m_captured, [&](ImageAnnotation& annotation) { annotation.text = text; });
}

AnnotationFilledBinding::AnnotationFilledBinding(ImageAnnotationEditorModel& editor)
    : m_editor(editor), m_captured(editor.document().selectedID),
      m_fallback(editor.selected() && editor.selected()->filled) {}

bool AnnotationFilledBinding::value() const {
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    return annotation ? annotation->filled : m_fallback;
}

void AnnotationFilledBinding::setValue(bool filled) {
    m_editor.update(m_captured, [&](ImageAnnotation& annotation) { annotation.filled = filled; });
}

StyleColorBinding::StyleColorBinding(ImageAnnotationEditorModel& editor)
    : m_editor(editor), m_captured(editor.document().selectedID),
      m_penFlag(editor.tool() == ImageAnnotationKind::pen) {}

ImageAnnotationColor StyleColorBinding::value() const {
    if (m_penFlag) {
        return m_editor.penColor();
    }
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    return annotation ? annotation->color : ImageAnnotationColor::standardRed();
}

void StyleColorBinding::setValue(const ImageAnnotationColor& color) {
    if (!m_editor.editable() || (m_editor.tool() == ImageAnnotationKind::pen) != m_penFlag ||
        !selectionUnchanged(m_editor, m_captured)) {
        return;
    }
    if (m_penFlag) {
        m_editor.setPenColor(color);
    }
    if (m_captured) {
        m_editor.update(m_captured, [&](ImageAnnotation& annotation) { annotation.color = color; });
    }
}

NumberFieldBinding::NumberFieldBinding(ImageAnnotationEditorModel& editor, QString title, Key key,
                                       double lower, double upper, bool penDefault)
    : m_editor(editor), m_title(std::move(title)), m_key(key), m_lower(lower), m_upper(upper),
      m_penDefault(penDefault), m_captured(editor.document().selectedID) {}

NumberFieldBinding NumberFieldBinding::fontSize(ImageAnnotationEditorModel& editor) {
    return NumberFieldBinding(
        editor, L10n::string(QStringLiteral("image_editor.font_size"), QStringLiteral("Font size")),
        Key::fontSize, 6, 300, false);
}

NumberFieldBinding NumberFieldBinding::x(ImageAnnotationEditorModel& editor) {
    return NumberFieldBinding(editor, QStringLiteral("X"), Key::x, 0, editor.imageSize().width(), false);
}

NumberFieldBinding NumberFieldBinding::y(ImageAnnotationEditorModel& editor) {
    return NumberFieldBinding(editor, QStringLiteral("Y"), Key::y, 0, editor.imageSize().height(), false);
}

NumberFieldBinding NumberFieldBinding::width(ImageAnnotationEditorModel& editor) {
    return NumberFieldBinding(editor,
                              L10n::string(QStringLiteral("image_editor.width"), QStringLiteral("Width")),
                              Key::width, 1, editor.imageSize().width(), false);
}

NumberFieldBinding NumberFieldBinding::height(ImageAnnotationEditorModel& editor) {
    return NumberFieldBinding(editor,
                              L10n::string(QStringLiteral("image_editor.height"), QStringLiteral("Height")),
                              Key::height, 1, editor.imageSize().height(), false);
}

NumberFieldBinding NumberFieldBinding::lineWidth(ImageAnnotationEditorModel& editor) {
    return NumberFieldBinding(
        editor, L10n::string(QStringLiteral("image_editor.line_width"), QStringLiteral("Line width")),
        Key::lineWidth, 1, 100, editor.tool() == ImageAnnotationKind::pen);
}

double NumberFieldBinding::value() const {
    if (m_penDefault) {
        return m_editor.penLineWidth();
    }
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    return annotation ? numberValue(*annotation, m_key) : m_lower;
}

void NumberFieldBinding::setValue(double value) {
    if (!m_editor.editable() || !std::isfinite(value) || !selectionUnchanged(m_editor, m_captured)) {
        return;
    }
    value = std::min(std::max(value, m_lower), m_upper);
    if (m_penDefault) {
        if (m_editor.tool() != ImageAnnotationKind::pen) {
            return;
        }
        m_editor.setPenLineWidth(value);
    }
    if (m_captured) {
        m_editor.update(m_captured,
                        [&](ImageAnnotation& annotation) { setNumberValue(annotation, m_key, value); });
    }
}

bool NumberFieldBinding::commitText(const QString& text, const QLocale& locale) {
    const auto parsed = parsedFieldNumber(text, locale);
    if (!parsed) {
        return false;
    }
    setValue(*parsed);
    return true;
}

PenDimensionBinding::PenDimensionBinding(ImageAnnotationEditorModel& editor, QString title, bool isWidth)
    : m_editor(editor), m_title(std::move(title)), m_isWidth(isWidth),
      m_captured(editor.document().selectedID) {}

double PenDimensionBinding::value() const {
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    const auto bounds = annotation ? annotation->nativeContentBounds() : std::nullopt;
    if (!bounds) {
        return 0;
    }
    return m_isWidth ? bounds->width() : bounds->height();
}

void PenDimensionBinding::setValue(double value) {
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    if (!m_editor.editable() || !std::isfinite(value) || !selectionUnchanged(m_editor, m_captured) ||
        !annotation) {
        return;
    }
    const QSizeF size = m_editor.imageSize();
    const auto bounds = annotation->nativeContentBounds();
    const double extent = bounds ? (m_isWidth ? bounds->width() : bounds->height()) : 0;
    const double room =
        bounds ? (m_isWidth ? size.width() - bounds->left() : size.height() - bounds->top()) : 0;
    if (annotation->kind != ImageAnnotationKind::pen || !(value > 0) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height()) || !(size.width() > 0) || !(size.height() > 0) || !bounds ||
        !(extent > 0) || !(room > 0)) {
        m_editor.reshapeAnnotation(*annotation); // unchanged: records nothing
        return;
    }
    value = std::min(value, room);
    QRectF target = *bounds;
    if (m_isWidth) {
        target.setWidth(value);
    } else {
        target.setHeight(value);
    }
    m_editor.reshapeAnnotation(annotation->penMapping(*bounds, target));
}

bool PenDimensionBinding::commitText(const QString& text, const QLocale& locale) {
    const auto parsed = parsedFieldNumber(text, locale);
    if (!parsed) {
        return false;
    }
    setValue(*parsed);
    return true;
}

EndpointFieldBinding::EndpointFieldBinding(ImageAnnotationEditorModel& editor, bool end, Axis axis,
                                           const QString& axisName, double limit)
    : m_editor(editor),
      m_title((end ? L10n::string(QStringLiteral("image_editor.end"), QStringLiteral("End"))
                   : L10n::string(QStringLiteral("image_editor.start"), QStringLiteral("Start"))) +
              QLatin1Char(' ') + axisName),
      m_end(end), m_axis(axis), m_limit(limit), m_captured(editor.document().selectedID) {}

const ImageAnnotation* EndpointFieldBinding::connector() const {
    const ImageAnnotation* annotation = capturedAnnotation(m_editor, m_captured);
    if (!annotation || !isConnector(annotation->kind)) {
        return nullptr;
    }
    const auto native = annotation->nativePoints();
    return native && native->size() == 2 ? annotation : nullptr;
}

double EndpointFieldBinding::value() const {
    const ImageAnnotation* annotation = connector();
    if (!annotation) {
        return 0;
    }
    const QPointF point = annotation->nativePoints()->at(m_end ? 1 : 0);
    return m_axis == Axis::x ? point.x() : point.y();
}

void EndpointFieldBinding::setValue(double value) {
    const ImageAnnotation* annotation = connector();
    if (!m_editor.editable() || !std::isfinite(value) || !selectionUnchanged(m_editor, m_captured) ||
        !annotation) {
        return;
    }
    value = std::min(std::max(value, 0.0), m_limit);
    QList<QPointF> points = *annotation->nativePoints();
    QPointF& point = points[m_end ? 1 : 0];
    if (m_axis == Axis::x) {
        point.setX(value);
    } else {
        point.setY(value);
    }
    const QPointF d = points.at(1) - points.at(0);
    if (!std::isfinite(std::hypot(d.x(), d.y()))) {
        return;
    }
    auto rebuilt = ImageAnnotation::pen(points, annotation->color, annotation->lineWidth);
    if (!rebuilt) {
        return;
    }
    rebuilt->kind = annotation->kind;
    rebuilt->id = annotation->id;
    m_editor.reshapeAnnotation(*rebuilt);
}

bool EndpointFieldBinding::commitText(const QString& text, const QLocale& locale) {
    const auto parsed = parsedFieldNumber(text, locale);
    if (!parsed) {
        return false;
    }
    setValue(*parsed);
    return true;
}

} // namespace corvalo
