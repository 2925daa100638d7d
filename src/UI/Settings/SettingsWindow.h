#pragma once

#include "Application/SettingsTab.h"

#include <QLabel>
#include <QWidget>

class QTabWidget;

namespace corvalo {

class AboutSettingsTab;
class CustomActionsSettingsTab;
class GeneralSettingsTab;
class HistorySettingsTab;
class SettingsController;
class SettingsKeyBindings;
class ShortcutsSettingsTab;

// The settings window: five tabs in a window of fixed size (wider only where a
// language's tab titles need it, smaller only on a screen too small for it, where the
// tabs and their pages scroll), the Ctrl keys that switch
// tabs and replay the tutorial, and a line that reports a failed save. Every control
// acts on the stored settings at once; when the window goes away both histories are
// pruned to their limits and the hot keys are registered again.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int windowWidth = 700;
    static constexpr int windowHeight = 500;
    // The window's identifier: the presence rules count it as user-facing.
    static const QString identifier;

    explicit SettingsWindow(SettingsController& controller, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsTab currentTab() const;
    void setCurrentTab(SettingsTab tab);
    QTabWidget* tabs() const { return m_tabs; }
    QWidget* page(SettingsTab tab) const;

    GeneralSettingsTab* general() const { return m_general; }
    HistorySettingsTab* history() const { return m_history; }
    ShortcutsSettingsTab* shortcuts() const { return m_shortcuts; }
    CustomActionsSettingsTab* customActions() const { return m_customActions; }
    AboutSettingsTab* about() const { return m_about; }
    QLabel* saveErrorLabel() const { return m_saveError; }

    // Reads every tab's texts and values again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addTab(SettingsTab tab, QWidget* page);
    void tabChanged();
    void showSaveError();
    // The usual width, or wider where the tab bar needs it.
    void fitWidthToTabs();

    SettingsController& m_controller;
    QTabWidget* m_tabs;
    QLabel* m_saveError;
    SettingsKeyBindings* m_keys;
    GeneralSettingsTab* m_general;
    HistorySettingsTab* m_history;
    ShortcutsSettingsTab* m_shortcuts;
    CustomActionsSettingsTab* m_customActions;
    AboutSettingsTab* m_about;
    QList<QWidget*> m_pages;
    bool m_refreshing = false;
};

} // namespace corvalo
