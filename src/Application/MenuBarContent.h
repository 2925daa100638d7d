#pragma once

#include "Application/MenuBarItems.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QStyle;

namespace corvalo {

class SettingsStore;

// The tray menu: the program's commands with their key hints, in the display language.
// Its texts and hints are read again each time it opens and whenever the settings
// change. The hints sit at the right of each item, in the secondary colour, always laid
// out left to right. Main thread only.
class MenuBarContent : public QObject {
    Q_OBJECT

public:
    using CommandHandler = std::function<void(MenuBarCommand command)>;

    // `settings` must outlive the menu.
    MenuBarContent(const SettingsStore& settings, CommandHandler perform, QObject* parent = nullptr);
    ~MenuBarContent() override;

    QMenu* menu() const { return m_menu.get(); }
    // The item's title and hint, as the item shows them.
    static QString titleOf(const QAction* action);
    static QString hintOf(const QAction* action);
    // The item's command; absent for a separator.
    static std::optional<MenuBarCommand> commandOf(const QAction* action);

    // Reads the texts and hints again.
    void refresh();

private:
    const SettingsStore& m_settings;
    CommandHandler m_perform;
    std::unique_ptr<QStyle> m_style;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace corvalo
