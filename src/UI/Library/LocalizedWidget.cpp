#include "UI/Library/LocalizedWidget.h"

#include <QEvent>

namespace corvalo {

void LocalizedWidget::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
        retranslate();
        break;
    case QEvent::PaletteChange:
        applyColors();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo
