#include "UI/Sheets/ModalChildSheet.h"

#include "UI/SemanticColors.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvalo {

ModalChildSheet::ModalChildSheet(QWidget* panel) : QWidget(panel), m_panel(panel), m_card(new QWidget(this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    m_card->installEventFilter(this);
    if (panel != nullptr) {
        panel->installEventFilter(this);
    }
    hide();
}

void ModalChildSheet::open() {
    layOut();
    show();
    raise();
}

void ModalChildSheet::dismiss() {
    if (m_dismissed) {
        return;
    }
    m_dismissed = true;
    hide();
    deleteLater();
    Q_EMIT dismissed();
}

void ModalChildSheet::layOut() {
    if (m_panel != nullptr) {
        setGeometry(m_panel->rect());
    }
    // The card's own width (a fixed width wins over the content's wish), held to the panel.
    const int preferred =
        std::clamp(m_card->sizeHint().width(), m_card->minimumWidth(), m_card->maximumWidth());
    const int width = std::min(preferred, std::max(0, this->width() - 2 * cardMargin));
    QLayout* layout = m_card->layout();
    const int wanted = layout != nullptr && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                                        : m_card->sizeHint().height();
    // Never past the panel's bottom: a card taller than the panel gives the height up in its
    // scrolling body.
    const int height = std::min(wanted, std::max(0, this->height() - 2 * cardMargin));
    m_card->setGeometry((this->width() - width) / 2, cardMargin, width, height);
    update();
}

bool ModalChildSheet::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // No shortcut of the panel's window fires while the sheet is open: the press comes
        // back as a key press to the sheet's focused control.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ModalChildSheet::keyPressEvent(QKeyEvent* event) {
    // Whatever the card's controls left alone ends here, not in the panel.
    event->accept();
}

bool ModalChildSheet::focusNextPrevChild(bool next) {
    // Tab cycles through the card's controls; it never leaves the sheet.
    QWidget* current = QApplication::focusWidget();
    if (current == nullptr || !m_card->isAncestorOf(current)) {
        current = m_card;
    }
    QWidget* candidate = current;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (m_card->isAncestorOf(candidate) && candidate->isVisibleTo(m_card) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) != 0) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != current);
    return true;
}

bool ModalChildSheet::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_panel && event->type() == QEvent::Resize) ||
        (watched == m_card && event->type() == QEvent::LayoutRequest)) {
        layOut();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalChildSheet::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ModalChildSheet::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void ModalChildSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), SemanticColors::withAlpha(QColor(0, 0, 0), dimming));
    const QRectF card = QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow: a few faint layers, a little lower than the card.
    for (int spread = 12; spread > 0; spread -= 3) {
        QPainterPath layer;
        layer.addRoundedRect(card.adjusted(-spread, -spread / 2.0, spread, spread * 1.5),
                             cornerRadius + spread, cornerRadius + spread);
        painter.fillPath(layer, SemanticColors::withAlpha(QColor(0, 0, 0), 0.035));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(SemanticColors::withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.drawPath(shape);
}

void ModalChildSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layOut();
}

} // namespace corvalo
