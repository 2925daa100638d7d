#include "UI/Details/DetailTextItem.h"

#include "UI/Library/TintedSymbol.h"
#include "UI/SemanticColors.h"
#include "UI/TextLineLimit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace corvalo {

namespace {

constexpr int symbolSpacing = 6;

} // namespace

DetailTextItem::DetailTextItem(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setClickable(false);
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerAngle = (m_spinnerAngle + 30) % 360;
        update();
    });
}

void DetailTextItem::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void DetailTextItem::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    updateGeometry();
    update();
}

void DetailTextItem::setTone(Tone tone) {
    m_tone = tone;
    update();
}

void DetailTextItem::setMaximumLines(int lines) {
    m_maximumLines = std::max(lines, 1);
    updateGeometry();
    update();
}

void DetailTextItem::setClickable(bool clickable) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !clickable);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DetailTextItem::setBusy(bool busy) {
    if (busy == m_spinner.isActive()) {
        return;
    }
    if (busy) {
        m_spinner.start();
    } else {
        m_spinner.stop();
    }
    updateGeometry();
    update();
}

int DetailTextItem::leadingWidth() const {
    const bool leads = !m_symbol.isEmpty() || m_spinner.isActive();
    return leads ? QFontMetrics(font()).height() + symbolSpacing : 0;
}

QString DetailTextItem::lines(int width) const {
    return textLimitedToLines(m_text, font(), std::max(width - leadingWidth(), 1), m_maximumLines);
}

QString DetailTextItem::shownText() const {
    return lines(width());
}

QSize DetailTextItem::sizeHint() const {
    const QFontMetrics fm(font());
    QString oneLine = m_text;
    oneLine.replace(u'\n', u' ');
    const int ideal = leadingWidth() + std::min(fm.horizontalAdvance(oneLine), 480);
    return {ideal, heightForWidth(ideal)};
}

QSize DetailTextItem::minimumSizeHint() const {
    return {leadingWidth() + QFontMetrics(font()).averageCharWidth() * 4, QFontMetrics(font()).height()};
}

int DetailTextItem::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    if (m_text.isEmpty()) {
        return fm.height();
    }
    const auto count = int(lines(width).count(u'\n')) + 1;
    return fm.lineSpacing() * (count - 1) + fm.height();
}

void DetailTextItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Leading alignment and the text's base direction follow the row, not the application.
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor color = m_tone == Tone::primary     ? colors.color(QPalette::WindowText)
                         : m_tone == Tone::secondary ? SemanticColors::secondaryText(colors)
                                                     : SemanticColors::tertiaryText(colors);
    const QFontMetrics fm(font());
    const int lead = leadingWidth();
    if (lead > 0) {
        const int size = fm.height();
        const QRect box = QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, size, size));
        if (m_spinner.isActive()) {
            painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(QRectF(box).adjusted(3, 3, -3, -3), -m_spinnerAngle * 16, 270 * 16);
        } else {
            painter.drawPixmap(box.adjusted(1, 1, -1, -1),
                               tintedSymbol(m_symbol, size - 2, color, devicePixelRatioF()));
        }
    }
    painter.setPen(
        underMouse() && testAttribute(Qt::WA_TransparentForMouseEvents) == false ? color.darker(120) : color);
    painter.setFont(font());
    const QRect textRect = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(lead, 0, 0, 0));
    painter.drawText(textRect, Qt::AlignLeading | Qt::AlignTop, lines(width()));
}

void DetailTextItem::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

} // namespace corvalo
