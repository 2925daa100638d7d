#pragma once

#include "UI/Details/DetailPaneElements.h"
#include "UI/Library/ActionButtonLabel.h"

#include <QAbstractButton>

class QLabel;

namespace corvalo {

class KeyHint;

// A button drawn from an `ActionButtonLabel`: its symbol, its title (wrapping onto as many
// lines as the width needs when the label says so, the key badge then kept whole beside
// it) and its key badge. The key is a hint only; the panel's key table carries it out.
// The button never takes the keyboard focus, which stays in the search field.
class ActionButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int symbolSize = 15;

    explicit ActionButton(const ActionButtonLabel& label,
                          DetailButtonStyle style = DetailButtonStyle::bordered, QWidget* parent = nullptr);
    // A detail pane's button: its label, style, role and tooltip.
    explicit ActionButton(const DetailActionButton& button, QWidget* parent = nullptr);

    const ActionButtonLabel& label() const { return m_label; }
    void setLabel(const ActionButtonLabel& label);
    DetailButtonStyle style() const { return m_style; }
    void setStyle(DetailButtonStyle style);
    bool isDestructive() const { return m_destructive; }
    void setDestructive(bool destructive);

    QLabel* titleLabel() const { return m_title; }
    KeyHint* keyHint() const { return m_key; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void applyLabel();
    void applyColors();
    QColor foreground() const;

    ActionButtonLabel m_label;
    DetailButtonStyle m_style;
    bool m_destructive = false;
    QLabel* m_symbol;
    QLabel* m_title;
    KeyHint* m_key;
};

} // namespace corvalo
