#include "UI/Library/ActionButton.h"

#include "UI/DestructiveColor.h"
#include "UI/KeyHint.h"
#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace corvalo {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr qreal cornerRadius = 8;

} // namespace

ActionButton::ActionButton(const ActionButtonLabel& label, DetailButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_style(style), m_symbol(new QLabel(this)),
      m_title(new QLabel(this)), m_key(new KeyHint(QString(), this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_symbol->setFixedSize(symbolSize, symbolSize);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(int(ActionButtonLabel::spacing));
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    row->addWidget(m_key, 0, Qt::AlignVCenter);
    applyLabel();
}

ActionButton::ActionButton(const DetailActionButton& button, QWidget* parent)
    : ActionButton(button.label, button.style, parent) {
    setDestructive(button.destructive);
    if (button.tooltip) {
        setToolTip(*button.tooltip);
    }
}

void ActionButton::setLabel(const ActionButtonLabel& label) {
    m_label = label;
    applyLabel();
}

void ActionButton::setStyle(DetailButtonStyle style) {
    if (style == m_style) {
        return;
    }
    m_style = style;
    applyColors();
    update();
}

void ActionButton::setDestructive(bool destructive) {
    m_destructive = destructive;
    applyColors();
}

void ActionButton::applyLabel() {
    m_title->setText(m_label.title);
    // Text-only buttons (parts chips) centre their title instead of keeping a gap.
    m_symbol->setVisible(!m_label.symbol.isEmpty());
    m_title->setVisible(!m_label.title.isEmpty());
    m_title->setWordWrap(m_label.wrapsTitle);
    m_key->setValue(m_label.key.value_or(QString()));
    m_key->setVisible(m_label.key.has_value());
    // The title is what assistive technologies read; the badge says nothing new.
    setText(m_label.title);
    applyColors();
    updateGeometry();
}

QColor ActionButton::foreground() const {
    if (!isEnabled()) {
        return SemanticColors::tertiaryText(palette());
    }
    if (m_style == DetailButtonStyle::prominent) {
        return palette().color(QPalette::HighlightedText);
    }
    return m_destructive ? destructiveColor(palette()) : palette().color(QPalette::WindowText);
}

void ActionButton::applyColors() {
    const QColor color = foreground();
    QPixmap symbol = tintedSymbol(m_label.symbol, symbolSize, color, devicePixelRatioF());
    if (layoutDirection() == Qt::RightToLeft && SymbolIcons::followsReadingDirection(m_label.symbol)) {
        symbol = symbol.transformed(QTransform::fromScale(-1, 1));
    }
    m_symbol->setPixmap(symbol);
    SemanticColors::setTextColor(m_title, color);
    // The badge is drawn on the accent fill exactly when the title is.
    m_key->setProminent(m_style == DetailButtonStyle::prominent && isEnabled());
}

QSize ActionButton::sizeHint() const {
    return layout()->totalSizeHint();
}

QSize ActionButton::minimumSizeHint() const {
    return layout()->totalMinimumSize();
}

bool ActionButton::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void ActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    const bool hovered = underMouse() && isEnabled();
    const QColor text = palette().color(QPalette::WindowText);
    // A disabled prominent button looks like any disabled button: its title, in the
    // tertiary colour, stays readable on the plain fill where it would vanish on a pale accent.
    if (m_style == DetailButtonStyle::prominent && isEnabled()) {
        QColor fill = palette().color(QPalette::Highlight);
        if (isDown()) {
            fill = fill.darker(115);
        } else if (hovered) {
            fill = fill.lighter(108);
        }
        painter.fillPath(shape, fill);
        return;
    }
    painter.fillPath(shape, SemanticColors::withAlpha(text, isDown() ? 0.20 : hovered ? 0.14 : 0.08));
    painter.setPen(QPen(SemanticColors::withAlpha(text, 0.10), 1));
    painter.drawPath(shape);
}

void ActionButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        applyColors();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

} // namespace corvalo
