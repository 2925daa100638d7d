#include "UI/ToastPanel.h"

#include "Application/PresenceWindows.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"
#include "UI/TextLineLimit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace corvalo {

ToastPanel::ToastPanel(const QString& message, const QString& symbol, ToastPresentationStyle style)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_message(message),
      m_style(style), m_text(new QLabel(this)) {
    PresenceWindows::configureTransientPanel(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ToastStyleMetrics::of(style).size);

    auto* symbolLabel = new QLabel(this);
    symbolLabel->setPixmap(SymbolIcons::icon(symbol).pixmap(symbolSize, symbolSize));
    symbolLabel->setFixedSize(symbolSize, symbolSize);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_text->setAccessibleName(message);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(spacing);
    row->addWidget(symbolLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    AppLocalizedRoot::wrap(this);
    layOutText();
}

QString ToastPanel::shownText() const {
    return m_text->text();
}

void ToastPanel::layOutText() {
    const int width = this->width() - 2 * horizontalPadding - symbolSize - spacing;
    m_text->setText(
        textLimitedToLines(m_message, m_text->font(), width, ToastStyleMetrics::of(m_style).lineLimit));
}

QPainterPath ToastPanel::cardOutline(const QSize& size) {
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                        cornerRadius);
    return card;
}

void ToastPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = cardOutline(size());
    painter.fillPath(card, SemanticColors::withAlpha(palette().color(QPalette::Window), 0.92));
    painter.setPen(QPen(SemanticColors::withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.drawPath(card);
}

void ToastPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutText();
}

void ToastPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        layOutText();
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo
