#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QShortcut;
class QWidget;

namespace corvalo {

// The Ctrl keys of the settings window. A tab's key presses its button while that tab
// is shown and the button is visible and enabled; the same key can serve different
// buttons on different tabs. Window-wide keys work on every tab.
class SettingsKeyBindings : public QObject {
    Q_OBJECT

public:
    explicit SettingsKeyBindings(QWidget* window);

    // Ctrl with the key presses the button while `page` is the current page.
    void bindButton(QWidget* page, int key, QAbstractButton* button);
    // Ctrl with the key runs the action on every page.
    void bindWindow(int key, std::function<void()> action);
    // Enables the keys of the page and disables those of the others.
    void setCurrentPage(QWidget* page);

private:
    struct Binding {
        QPointer<QWidget> page;
        QShortcut* shortcut;
    };

    QWidget* m_window;
    QList<Binding> m_pageBindings;
};

} // namespace corvalo
