#include "UI/Settings/LanguageSelectionMenu.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

namespace corvalo {

namespace {

constexpr const char* nameProperty = "languageName";

} // namespace

LanguageSelectionMenu::LanguageSelectionMenu(const QList<LanguageOption>& options, QWidget* parent)
    : QToolButton(parent), m_menu(new QMenu(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setMaximumWidth(maximumLabelWidth);
    setFocusPolicy(Qt::StrongFocus);
    m_menu->setToolTipsVisible(true);
    for (const LanguageOption& option : options) {
        QAction* action = m_menu->addAction(option.name);
        action->setProperty(nameProperty, option.name);
        action->setCheckable(true);
        action->setData(option.code);
        connect(action, &QAction::triggered, this,
                [this, code = option.code](bool checked) { Q_EMIT languageToggled(code, checked); });
        m_actions.append(action);
    }
    setMenu(m_menu);
}

void LanguageSelectionMenu::update(const QStringList& selection, const QString& summary,
                                   const std::function<std::optional<bool>(const QString& code)>& isAvailable,
                                   const std::function<QString(const QString& code)>& unavailableText) {
    for (QAction* action : m_actions) {
        const QString code = action->data().toString();
        action->setChecked(selection.contains(code));
        const bool available = isAvailable(code).value_or(true);
        const QString note = available ? QString() : unavailableText(code);
        const QString name = action->property(nameProperty).toString();
        // The name isolated: an Arabic name keeps its own order beside the note.
        action->setText(note.isEmpty() ? name
                                       : QChar(0x2068) + name + QChar(0x2069) + QStringLiteral(" — ") + note);
        action->setToolTip(note);
    }
    m_summary = summary;
    // One line: the arrow of the menu button takes the rest of the width.
    const int room = maximumLabelWidth - 28;
    setText(fontMetrics().elidedText(summary, Qt::ElideRight, room));
    setToolTip(summary);
    setAccessibleName(summary);
}

QAction* LanguageSelectionMenu::actionFor(const QString& code) const {
    for (QAction* action : m_actions) {
        if (action->data().toString() == code) {
            return action;
        }
    }
    return nullptr;
}

} // namespace corvalo
