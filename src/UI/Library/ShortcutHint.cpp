#include "UI/Library/ShortcutHint.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/SemanticColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace corvalo {

ShortcutHint::ShortcutHint(const QString& label, const QString& key, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_key(new KeyHint(key, this)) {
    m_label->setFont(DetailFonts::caption(font()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(m_key, 0, Qt::AlignVCenter);
    applyColors();
}

QString ShortcutHint::label() const {
    return m_label->text();
}

void ShortcutHint::setLabel(const QString& label) {
    m_label->setText(label);
}

QString ShortcutHint::key() const {
    return m_key->value();
}

void ShortcutHint::applyColors() {
    SemanticColors::setTextColor(m_label, SemanticColors::secondaryText(palette()));
}

void ShortcutHint::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QWidget::changeEvent(event);
}

} // namespace corvalo
