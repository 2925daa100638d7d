#include "UI/Settings/FoundationAvailabilityBadge.h"

#include "UI/SemanticColors.h"
#include "UI/Settings/SettingsForm.h"

#include <QPainter>
#include <QPainterPath>

namespace corvalo {

FoundationAvailabilityBadge::FoundationAvailabilityBadge(QWidget* parent) : QLabel(parent) {
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setWeight(QFont::Medium);
    setFont(caption);
    setContentsMargins(8, 3, 8, 3);
    setAlignment(Qt::AlignCenter);
    setAvailability(m_availability);
}

void FoundationAvailabilityBadge::setAvailability(FoundationModelAvailability availability) {
    m_availability = availability;
    setText(displayName(availability));
    SemanticColors::setTextColor(this, availability == FoundationModelAvailability::available
                                           ? settingsGrantedColor()
                                           : SemanticColors::secondaryText(palette()));
}

void FoundationAvailabilityBadge::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, SemanticColors::quaternaryFill(palette()));
    painter.end();
    QLabel::paintEvent(event);
}

} // namespace corvalo
