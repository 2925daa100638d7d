#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace corvalo {

// A labelled stepper row: the label on the leading side, the value shown as text, and
// a down and an up button. It keeps no value: a press asks for one step and the owner
// shows whatever is stored afterwards, so a stored value outside the range is shown
// as it is. Up and Down step while the buttons have the focus.
class LimitStepper : public QWidget {
    Q_OBJECT

public:
    explicit LimitStepper(QWidget* parent = nullptr);

    void setLabel(const QString& text);
    void setValueText(const QString& text);
    void setStepsEnabled(bool down, bool up);

    QLabel* label() const { return m_label; }
    QLabel* valueLabel() const { return m_value; }
    QToolButton* downButton() const { return m_down; }
    QToolButton* upButton() const { return m_up; }

Q_SIGNALS:
    // -1 down, +1 up.
    void stepRequested(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QLabel* m_value;
    QToolButton* m_down;
    QToolButton* m_up;
};

} // namespace corvalo
