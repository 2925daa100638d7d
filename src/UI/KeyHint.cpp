#include "UI/KeyHint.h"

#include "Models/KeyText.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace corvalo {

namespace {

constexpr int horizontalPadding = 5;
constexpr int verticalPadding = 2;
constexpr qreal cornerRadius = 4;

} // namespace

KeyHint::KeyHint(const QString& value, QWidget* parent) : QWidget(parent), m_value(value) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyHint::setValue(const QString& value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    updateGeometry();
    update();
}

void KeyHint::setProminent(bool prominent) {
    if (prominent == m_prominent) {
        return;
    }
    m_prominent = prominent;
    update();
}

QFont KeyHint::hintFont() const {
    QFont hint = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont base = font();
    if (base.pointSizeF() > 0) {
        hint.setPointSizeF(base.pointSizeF() * 10.0 / 13.0);
    } else {
        hint.setPixelSize(qMax(8, base.pixelSize() * 10 / 13));
    }
    hint.setWeight(QFont::Medium);
    return hint;
}

QSize KeyHint::sizeHint() const {
    const QFontMetrics metrics(hintFont());
    return {metrics.horizontalAdvance(KeyText::isolated(m_value)) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void KeyHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    const QColor onAccent = palette().color(QPalette::HighlightedText);
    painter.fillPath(badge, m_prominent ? SemanticColors::withAlpha(onAccent, 0.22)
                                        : SemanticColors::quaternaryFill(palette()));

    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(hintFont());
    painter.setPen(m_prominent ? onAccent : SemanticColors::secondaryText(palette()));
    painter.drawText(
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
        Qt::AlignCenter, KeyText::isolated(m_value));
}

void KeyHint::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo
