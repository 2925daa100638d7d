#include "UI/Library/LibraryGlassPane.h"

#include "UI/SemanticColors.h"

#include <QPainter>
#include <QPainterPath>

namespace corvalo {

LibraryGlassPane::LibraryGlassPane(QWidget* parent, qreal radius) : QWidget(parent), m_radius(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void LibraryGlassPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    const bool dark = SemanticColors::isDark(palette());
    painter.fillPath(card, SemanticColors::withAlpha(palette().color(QPalette::Base), dark ? 0.35 : 0.55));
    painter.setPen(
        QPen(SemanticColors::withAlpha(dark ? QColor(Qt::white) : palette().color(QPalette::WindowText),
                                       dark ? 0.12 : 0.08),
             1));
    painter.drawPath(card);
}

} // namespace corvalo
