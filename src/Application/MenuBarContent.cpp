#include "Application/MenuBarContent.h"

#include "Models/KeyText.h"
#include "Persistence/SettingsStore.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/SemanticColors.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace corvalo {

namespace {

constexpr const char* commandProperty = "corvalo.menuCommand";
constexpr const char* hintProperty = "corvalo.menuHint";

// Draws the hint part of a menu item (the text after the tab) in the secondary colour
// and left to right, whatever the layout direction; the item keeps its width.
class MenuHintStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const qsizetype tab = item != nullptr ? item->text.indexOf(QLatin1Char('\t')) : -1;
        if (element != CE_MenuItem || tab < 0) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem title = *item;
        title.text = item->text.left(tab);
        QProxyStyle::drawControl(element, &title, painter, widget);

        const QString hint = KeyText::isolated(item->text.mid(tab + 1));
        const bool selected = item->state.testFlag(State_Selected) && item->state.testFlag(State_Enabled);
        const QColor base = item->palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
        const int margin = proxy()->pixelMetric(PM_MenuHMargin, option, widget) + 12;
        const QRect area = visualRect(item->direction, item->rect, item->rect.adjusted(0, 0, -margin, 0));
        painter->save();
        painter->setPen(SemanticColors::withAlpha(base, 0.55));
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->drawText(
            area, int(QStyle::visualAlignment(item->direction, Qt::AlignRight | Qt::AlignVCenter)), hint);
        painter->restore();
    }
};

} // namespace

MenuBarContent::MenuBarContent(const SettingsStore& settings, CommandHandler perform, QObject* parent)
    : QObject(parent), m_settings(settings), m_perform(std::move(perform)), m_style(new MenuHintStyle),
      m_menu(new QMenu) {
    m_menu->setStyle(m_style.get());
    AppLocalizedRoot::wrap(m_menu.get());
    for (const MenuBarItem& item : MenuBarItems::build(m_settings.settings())) {
        if (item.startsGroup) {
            m_menu->addSeparator();
        }
        QAction* action = m_menu->addAction(QString());
        action->setProperty(commandProperty, int(item.command));
        if (item.alternateKeyEquivalent.isEmpty()) {
            action->setShortcut(item.keyEquivalent);
        } else {
            action->setShortcuts({item.keyEquivalent, item.alternateKeyEquivalent});
        }
        connect(action, &QAction::triggered, this, [this, command = item.command] {
            if (m_perform) {
                m_perform(command);
            }
        });
    }
    refresh();
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarContent::refresh);
    connect(&m_settings, &SettingsStore::settingsChanged, this, &MenuBarContent::refresh);
}

MenuBarContent::~MenuBarContent() {
    // The menu goes before the style it is drawn with.
    m_menu.reset();
}

void MenuBarContent::refresh() {
    const QList<MenuBarItem> items = MenuBarItems::build(m_settings.settings());
    for (QAction* action : m_menu->actions()) {
        const std::optional<MenuBarCommand> command = commandOf(action);
        if (!command) {
            continue;
        }
        for (const MenuBarItem& item : items) {
            if (item.command == *command) {
                // Menus name keys as the desktop's own menus do ("Ctrl+Q").
                const QString hint = KeyText::desktopForm(item.hint);
                action->setProperty(hintProperty, hint);
                action->setText(hint.isEmpty() ? item.title : item.title + QLatin1Char('\t') + hint);
                break;
            }
        }
    }
}

QString MenuBarContent::titleOf(const QAction* action) {
    return action->text().section(QLatin1Char('\t'), 0, 0);
}

QString MenuBarContent::hintOf(const QAction* action) {
    return action->property(hintProperty).toString();
}

std::optional<MenuBarCommand> MenuBarContent::commandOf(const QAction* action) {
    bool ok = false;
    const int value = action->property(commandProperty).toInt(&ok);
    if (action->isSeparator() || !ok) {
        return std::nullopt;
    }
    return static_cast<MenuBarCommand>(value);
}

} // namespace corvalo
