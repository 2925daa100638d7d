#include "UI/Settings/LimitStepper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace corvalo {

LimitStepper::LimitStepper(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_value(new QLabel(this)), m_down(new QToolButton(this)),
      m_up(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    layout->addStretch(1);
    layout->addWidget(m_value);
    layout->addSpacing(4);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    m_down->setText(QStringLiteral("−"));
    m_up->setText(QStringLiteral("+"));
    for (QToolButton* button : {m_down, m_up}) {
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedWidth(28);
        button->installEventFilter(this);
    }
    m_value->setTextFormat(Qt::PlainText);
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT stepRequested(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT stepRequested(1); });
}

void LimitStepper::setLabel(const QString& text) {
    m_label->setText(text);
    m_down->setAccessibleName(text + QStringLiteral(" −"));
    m_up->setAccessibleName(text + QStringLiteral(" +"));
}

void LimitStepper::setValueText(const QString& text) {
    m_value->setText(text);
}

void LimitStepper::setStepsEnabled(bool down, bool up) {
    m_down->setEnabled(down);
    m_up->setEnabled(up);
}

bool LimitStepper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            Q_EMIT stepRequested(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvalo
