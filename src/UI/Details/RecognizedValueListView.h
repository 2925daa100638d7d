#pragma once

#include "UI/Details/RecognizedValueButtons.h"

#include <QList>
#include <QScrollArea>

class QShortcut;

namespace corvalo {

class ActionButton;

// The clipboard pane's recognised values: one button per value, in order, the first nine
// with their ⌘1..⌘9 badges and, while the shortcuts are enabled, those keys. A long list
// scrolls inside its height limit so it never pushes the action rows out of the pane.
class RecognizedValueListView : public QScrollArea {
    Q_OBJECT

public:
    explicit RecognizedValueListView(QWidget* parent = nullptr);

    // Rebuilds the buttons only when the list changed.
    void setList(const RecognizedValueList& list);
    const RecognizedValueList& list() const { return m_list; }

    QList<ActionButton*> buttons() const { return m_buttons; }
    // The keys bound for the buttons, in order; fewer than the buttons past the ninth.
    QList<QShortcut*> shortcuts() const { return m_shortcuts; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void valueActivated(const QString& value);

private:
    RecognizedValueList m_list;
    QList<ActionButton*> m_buttons;
    QList<QShortcut*> m_shortcuts;
};

} // namespace corvalo
