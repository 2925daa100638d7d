#include "UI/Settings/SettingsKeyBindings.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QWidget>

namespace corvalo {

SettingsKeyBindings::SettingsKeyBindings(QWidget* window) : QObject(window), m_window(window) {}

void SettingsKeyBindings::bindButton(QWidget* page, int key, QAbstractButton* button) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(key)), m_window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(false);
    QPointer<QAbstractButton> target(button);
    connect(shortcut, &QShortcut::activated, this, [target] {
        if (target && target->isVisible() && target->isEnabled()) {
            target->click();
        }
    });
    m_pageBindings.append({page, shortcut});
}

void SettingsKeyBindings::bindWindow(int key, std::function<void()> action) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(key)), m_window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
}

void SettingsKeyBindings::setCurrentPage(QWidget* page) {
    for (const Binding& binding : m_pageBindings) {
        binding.shortcut->setEnabled(binding.page == page);
    }
}

} // namespace corvalo
