#include "UI/RoundedWindowShape.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace corvalo {

RoundedWindowShape::RoundedWindowShape(QWidget* window, Outline outline)
    : QObject(window), m_window(window), m_outline(std::move(outline)) {
    window->installEventFilter(this);
}

void RoundedWindowShape::apply(QWidget* window, Outline outline, bool composited) {
    auto* shape = window->findChild<RoundedWindowShape*>(QString(), Qt::FindDirectChildrenOnly);
    if (composited) {
        delete shape;
        window->clearMask();
        return;
    }
    if (shape == nullptr) {
        shape = new RoundedWindowShape(window, std::move(outline));
    } else {
        shape->m_outline = std::move(outline);
    }
    shape->update();
}

void RoundedWindowShape::update() {
    // A mask has no partial pixels: the rounded edge is cut on whole pixels.
    const QPolygon card = m_outline(m_window->size()).toFillPolygon().toPolygon();
    m_window->setMask(QRegion(card, Qt::WindingFill));
}

bool RoundedWindowShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        update();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvalo
