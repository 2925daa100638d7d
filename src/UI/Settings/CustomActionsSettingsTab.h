#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace corvalo {

class ActionButton;
class CustomActionCard;
class SettingsController;
class SettingsKeyBindings;

// The Custom actions tab: one card per stored action, in stored order, and "Add
// action". Cards are kept and updated in place; only added and removed actions add or
// remove cards.
class CustomActionsSettingsTab : public QWidget {
    Q_OBJECT

public:
    CustomActionsSettingsTab(SettingsController& controller, QWidget* parent = nullptr);

    void bindKeys(SettingsKeyBindings& bindings, QWidget* page);
    void refresh();

    QList<CustomActionCard*> cards() const { return m_cards; }
    ActionButton* addButton() const { return m_add; }

private:
    CustomActionCard* makeCard(const QUuid& id);

    SettingsController& m_controller;
    QScrollArea* m_scroll;
    QVBoxLayout* m_cardLayout;
    QList<CustomActionCard*> m_cards;
    ActionButton* m_add;
};

} // namespace corvalo
