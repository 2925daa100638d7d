#include "UI/Settings/CustomActionsSettingsTab.h"

#include "Application/SettingsController.h"
#include "Models/CustomActionEditing.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Settings/CustomActionCard.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SettingsKeyBindings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace corvalo {

CustomActionsSettingsTab::CustomActionsSettingsTab(SettingsController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_cardLayout(new QVBoxLayout),
      m_add(
          new ActionButton(ActionButtonLabel{QString(), QStringLiteral("plus"), QStringLiteral("⌃N"), false},
                           DetailButtonStyle::bordered, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 6, 0);
    m_cardLayout->setSpacing(12);
    listLayout->addLayout(m_cardLayout);
    listLayout->addStretch(1);
    m_scroll = makeSettingsScrollPage(list);
    layout->addWidget(m_scroll, 1);

    m_add->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    layout->addLayout(addRow);
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        const QUuid added = m_controller.addCustomAction();
        for (CustomActionCard* card : m_cards) {
            if (card->actionID() == added) {
                // The new card is the last one: show it and start on its name.
                QTimer::singleShot(0, card, [this, card] {
                    m_scroll->ensureWidgetVisible(card);
                    card->nameField()->setFocus();
                    card->nameField()->selectAll();
                });
            }
        }
    });
    refresh();
}

void CustomActionsSettingsTab::bindKeys(SettingsKeyBindings& bindings, QWidget* page) {
    bindings.bindButton(page, Qt::Key_N, m_add);
}

CustomActionCard* CustomActionsSettingsTab::makeCard(const QUuid& id) {
    const std::optional<CustomTransformAction> action =
        CustomActionEditing::find(m_controller.settings(), id);
    auto* card = new CustomActionCard(*action);
    connect(card, &CustomActionCard::nameEdited, this, [this](const QUuid& action, const QString& name) {
        m_controller.editCustomAction([&](AppSettings& s) { CustomActionEditing::setName(s, action, name); });
    });
    connect(card, &CustomActionCard::keyEdited, this, [this](const QUuid& action, const QString& text) {
        m_controller.editCustomAction([&](AppSettings& s) { CustomActionEditing::setKey(s, action, text); });
    });
    connect(card, &CustomActionCard::instructionsEdited, this,
            [this](const QUuid& action, const QString& text) {
                m_controller.editCustomAction(
                    [&](AppSettings& s) { CustomActionEditing::setInstructions(s, action, text); });
            });
    connect(card, &CustomActionCard::enabledChanged, this, [this](const QUuid& action, bool on) {
        m_controller.editCustomAction(
            [&](AppSettings& s) { CustomActionEditing::setEnabled(s, action, on); });
    });
    connect(card, &CustomActionCard::autoCopyChanged, this, [this](const QUuid& action, bool on) {
        m_controller.editCustomAction(
            [&](AppSettings& s) { CustomActionEditing::setAutoCopiesResult(s, action, on); });
    });
    connect(card, &CustomActionCard::deleteRequested, this, [this](const QUuid& action) {
        m_controller.editCustomAction([&](AppSettings& s) { CustomActionEditing::remove(s, action); });
    });
    return card;
}

void CustomActionsSettingsTab::refresh() {
    const QList<CustomTransformAction>& actions = m_controller.settings().customActions;
    // Cards of actions that are gone: the card may be the one whose button asked for
    // it, so it goes once that has returned.
    for (qsizetype index = m_cards.size() - 1; index >= 0; --index) {
        CustomActionCard* card = m_cards.at(index);
        if (!CustomActionEditing::find(m_controller.settings(), card->actionID())) {
            m_cards.removeAt(index);
            m_cardLayout->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
    }
    QList<CustomActionCard*> ordered;
    for (const CustomTransformAction& action : actions) {
        CustomActionCard* card = nullptr;
        for (CustomActionCard* existing : m_cards) {
            if (existing->actionID() == action.id && !ordered.contains(existing)) {
                card = existing;
                break;
            }
        }
        if (card == nullptr) {
            card = makeCard(action.id);
        }
        card->retranslate();
        card->setAction(action);
        ordered.append(card);
    }
    for (int index = 0; index < ordered.size(); ++index) {
        if (m_cardLayout->indexOf(ordered.at(index)) != index) {
            m_cardLayout->insertWidget(index, ordered.at(index));
        }
    }
    m_cards = ordered;

    ActionButtonLabel label = m_add->label();
    label.title = L10n::string(QStringLiteral("settings.add_action"), QStringLiteral("Add action"));
    m_add->setLabel(label);
    m_add->setAccessibleName(label.title);
}

} // namespace corvalo
