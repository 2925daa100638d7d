#pragma once

#include "Models/LanguageOptions.h"

#include <QToolButton>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace corvalo {

// A pull-down menu of languages, one check item per option in table order, labelled
// with the summary of the selection on one line, at most 250 pixels wide. The items
// are made once and only updated, so a refresh while the menu acts on an item is safe.
class LanguageSelectionMenu : public QToolButton {
    Q_OBJECT

public:
    static constexpr int maximumLabelWidth = 250;

    LanguageSelectionMenu(const QList<LanguageOption>& options, QWidget* parent = nullptr);

    // The checks, the label and, for an option that cannot be used on this computer,
    // the item's note and tooltip that say so (and what to install).
    void update(const QStringList& selection, const QString& summary,
                const std::function<std::optional<bool>(const QString& code)>& isAvailable,
                const std::function<QString(const QString& code)>& unavailableText);

    QMenu* languageMenu() const { return m_menu; }
    QAction* actionFor(const QString& code) const;
    // The summary before eliding.
    const QString& summary() const { return m_summary; }

Q_SIGNALS:
    void languageToggled(const QString& code, bool selected);

private:
    QMenu* m_menu;
    QList<QAction*> m_actions;
    QString m_summary;
};

} // namespace corvalo
