#include "UI/WindowCloseKeys.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace corvalo {

WindowCloseKeys::WindowCloseKeys(QWidget* window) : QObject(window), m_window(window) {}

void WindowCloseKeys::install(QWidget* window, Escape escape) {
    auto* keys = new WindowCloseKeys(window);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, window, &QWidget::close);
    if (escape == Escape::closes) {
        // A key press nothing inside took travels up to the window, and its filters see it.
        window->installEventFilter(keys);
    }
}

bool WindowCloseKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_window->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvalo
